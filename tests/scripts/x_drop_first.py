#!/usr/bin/env python3
"""A display in front of the X server named by DISPLAY that closes the first
connection it accepts, as a bare X server does with one it accepted in the
moment it resets, and relays every later one to the real server unchanged
(bytes and passed file descriptors both ways).

Listens on the first free display number from 50 on, as an abstract socket
only, so nothing is left on disk; prints that number once it accepts
connections and runs until it is killed.
Usage: x_drop_first.py
"""
import array
import os
import socket
import sys
import threading

FIRST_NUMBER = 50
LAST_NUMBER = 200
CHUNK = 65536
MAX_FDS = 16   # X requests pass one or two at a time


def listen():
    for number in range(FIRST_NUMBER, LAST_NUMBER):
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            server.bind(f"\0/tmp/.X11-unix/X{number}")
        except OSError:
            server.close()
            continue
        server.listen(8)
        return number, server
    sys.exit("x_drop_first.py: no free display number")


def relay(source, target):
    fd_room = socket.CMSG_SPACE(MAX_FDS * array.array("i").itemsize)
    try:
        while True:
            data, ancillary, _, _ = source.recvmsg(CHUNK, fd_room)
            if not data:
                break
            fds = array.array("i")
            for level, kind, payload in ancillary:
                if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                    fds.frombytes(payload[: len(payload) - len(payload) % fds.itemsize])
            control = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, fds)] if fds else []
            target.sendmsg([data], control)
            for fd in fds:
                os.close(fd)
    except OSError:
        pass
    for end in (source, target):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def main():
    real = os.environ["DISPLAY"].lstrip(":").split(".")[0]
    number, server = listen()
    print(number, flush=True)
    accepted = 0
    while True:
        client, _ = server.accept()
        accepted += 1
        if accepted == 1:
            client.close()
            continue
        upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        upstream.connect(f"/tmp/.X11-unix/X{real}")
        threading.Thread(target=relay, args=(client, upstream), daemon=True).start()
        threading.Thread(target=relay, args=(upstream, client), daemon=True).start()


if __name__ == "__main__":
    main()
