#include <cstdio>

// The application shell does not exist yet; saying so beats opening an empty window.
int main()
{
    std::fprintf(stderr,
                 "workstation: the program cannot start yet: its application shell and windows are not built.\n"
                 "Only the libraries and their tests exist so far (scripts/test).\n");
    return 2;
}
