#pragma once

#include <curl/curl.h>

// libcurl, loaded when the first request that needs it is made rather than when the
// application starts: with what it brings along (LDAP, SSH, GnuTLS, Kerberos...) it added
// a seventh of the start-up time and 5 MB to a process that only uses it for the charge.
struct CurlLibrary {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL *(*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL *easy, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL *easy) = nullptr;
    CURLcode (*easyGetinfo)(CURL *easy, CURLINFO info, ...) = nullptr;
    void (*easyCleanup)(CURL *easy) = nullptr;
    curl_slist *(*slistAppend)(curl_slist *list, const char *line) = nullptr;
    void (*slistFreeAll)(curl_slist *list) = nullptr;

    // The library with curl_global_init done, or null when it cannot be loaded (a warning
    // names what is missing). Safe from any thread; loads once.
    static const CurlLibrary *get();
};
