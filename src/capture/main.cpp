// demo-capture: the demo rendered off-screen, frame-exact.

#include "capture/Capture.h"
#include "capture/CaptureOptions.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const ParsedOptions parsed = parseCaptureOptions(argc, argv);
    // --help takes precedence over a parse error: the usage goes to standard output and the exit
    // code is CaptureOk.
    if (parsed.options.help) {
        std::fputs(CaptureUsage, stdout);
        return CaptureOk;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "demo-capture: %s (see --help)\n", parsed.error.c_str());
        // Parse errors go to standard error, prefixed with the program name.
        return CaptureFailed;
    }
    return runCapture(parsed.options);
}
