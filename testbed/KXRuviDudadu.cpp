// Stands in for the REST server's desktop program: the upgrade only copies it, so all it does
// is tell its version.

#include <cstdio>

#ifndef KX_DESKTOP_SERVER_VERSION
#define KX_DESKTOP_SERVER_VERSION "1.0.0"
#endif

int main()
{
    std::printf("KXRuviDudadu %s\n", KX_DESKTOP_SERVER_VERSION);
    return 0;
}
