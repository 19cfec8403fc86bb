#include "server/CurlLibrary.h"

#include <QLibrary>
#include <QStringList>

#include <cstdio>

namespace {
template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &target)
{
    target = reinterpret_cast<Function>(library.resolve(name));
    return target != nullptr;
}

const CurlLibrary *load()
{
    static QLibrary library;
    // The name the library has where it is installed: libcurl.so.4 on Linux, libcurl.dll
    // (or libcurl-x64.dll) on Windows, libcurl.4.dylib on macOS.
    const QList<std::pair<QString, int>> candidates{
        {QStringLiteral("curl"), 4}, {QStringLiteral("libcurl"), -1}, {QStringLiteral("libcurl-x64"), -1},
        {QStringLiteral("libcurl-4"), -1}, {QStringLiteral("curl"), -1}};
    QStringList errors;
    for (const auto &[name, version] : candidates) {
        if (version >= 0)
            library.setFileNameAndVersion(name, version);
        else
            library.setFileName(name);
        if (library.load())
            break;
        errors << library.errorString();
    }
    if (!library.isLoaded()) {
        std::fprintf(stderr, "libcurl could not be loaded: %s\n", qPrintable(errors.join(QStringLiteral("; "))));
        return nullptr;
    }
    static CurlLibrary curl;
    const bool complete = resolve(library, "curl_global_init", curl.globalInit) &&
                          resolve(library, "curl_easy_init", curl.easyInit) &&
                          resolve(library, "curl_easy_setopt", curl.easySetopt) &&
                          resolve(library, "curl_easy_perform", curl.easyPerform) &&
                          resolve(library, "curl_easy_getinfo", curl.easyGetinfo) &&
                          resolve(library, "curl_easy_cleanup", curl.easyCleanup) &&
                          resolve(library, "curl_slist_append", curl.slistAppend) &&
                          resolve(library, "curl_slist_free_all", curl.slistFreeAll);
    if (!complete) {
        std::fprintf(stderr, "libcurl was loaded from %s but lacks a function this program needs\n",
                     qPrintable(library.fileName()));
        return nullptr;
    }
    if (curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "libcurl could not be initialised\n");
        return nullptr;
    }
    return &curl;
}
} // namespace

const CurlLibrary *CurlLibrary::get()
{
    static const CurlLibrary *loaded = load(); // thread-safe: initialised once
    return loaded;
}
