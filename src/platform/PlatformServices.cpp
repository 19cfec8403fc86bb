/*
 * Runs one registration step and turns whatever it throws into a line on stderr and a false
 * result.
 */
#include "platform/PlatformServices.h"

#include <cstdio>
#include <exception>

bool PlatformServices::registerFacility(const char *name, const std::function<void()> &make)
{
    try {
        make();
        return true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Tarvo: could not register the platform facility \"%s\": %s\n", name, e.what());
    } catch (...) {
        // Something other than a std::exception has no what() to print.
        std::fprintf(stderr, "Tarvo: could not register the platform facility \"%s\"\n", name);
    }
    std::fflush(stderr);
    return false;
}
