// A program that asks the C library for more than the release's Linux program
// may: arc4random came with glibc 2.36. tools/check-linux-program.sh must
// refuse it and name the symbol.
#include <cstdio>
#include <cstdlib>

int main()
{
    std::printf("%u\n", arc4random());
    return 0;
}
