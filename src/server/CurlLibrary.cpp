/*
 * Opens libcurl at run time, fills a table of function pointers from it and initialises it, in
 * that order. get() runs these steps on its first call and hands every caller the same table, or
 * null if a step failed.
 */
#include "server/CurlLibrary.h"

#include "server/SystemLibrary.h"

#include <cstdio>

namespace {
const CurlLibrary *load()
{
    static SystemLibrary library(QStringLiteral("libcurl"));
    // The name the library has where it is installed: libcurl.so.4 on Linux, libcurl.dll
    // (or libcurl-x64.dll) on Windows, libcurl.4.dylib on macOS.
    if (!library.load({{QStringLiteral("curl"), 4},
                       {QStringLiteral("libcurl")},
                       {QStringLiteral("libcurl-x64")},
                       {QStringLiteral("libcurl-4")},
                       {QStringLiteral("curl")}}))
        return nullptr;
    // Static because callers keep its address after load() returns.
    static CurlLibrary curl;
    if (!library.resolve({{"curl_global_init", curl.globalInit},
                          {"curl_easy_init", curl.easyInit},
                          {"curl_easy_setopt", curl.easySetopt},
                          {"curl_easy_perform", curl.easyPerform},
                          {"curl_easy_getinfo", curl.easyGetinfo},
                          {"curl_easy_cleanup", curl.easyCleanup},
                          {"curl_slist_append", curl.slistAppend},
                          {"curl_slist_free_all", curl.slistFreeAll}}))
        return nullptr;
    // Called through the pointer just resolved, and before callers can create an easy handle.
    if (curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "libcurl could not be initialised\n");
        return nullptr;
    }
    return &curl;
}
} // namespace

const CurlLibrary *CurlLibrary::get()
{
    // A null result is kept as well, so a failed load is not tried again in this process.
    static const CurlLibrary *loaded = load(); // thread-safe: initialised once
    return loaded;
}
