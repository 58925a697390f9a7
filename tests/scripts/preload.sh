# shellcheck shell=bash disable=SC2034
# Preloading a test library into a program when the tree may lie at a path
# with blanks: LD_PRELOAD splits its list at blanks, so the library goes by its
# name alone, found in its folder through LD_LIBRARY_PATH, which splits only
# at colons. Source it.

# Sets preload to the two settings that preload the library at path $1, for
# `env "${preload[@]}" PROGRAM...`.
preload_env() {
    preload=("LD_LIBRARY_PATH=${1%/*}" "LD_PRELOAD=${1##*/}")
}
