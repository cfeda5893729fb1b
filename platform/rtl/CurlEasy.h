#pragma once
// What the monitor's libcurl users share: the library's one-time set-up, owning pointers for its
// handles and the text of a failed transfer.

#include <QString>

#include <curl/curl.h>

#include <memory>

struct TCurlDeleter
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct TCurlListDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using TCurlHandle = std::unique_ptr<CURL, TCurlDeleter>;
using TCurlList = std::unique_ptr<curl_slist, TCurlListDeleter>;

namespace CurlEasy {

// Safe to call from any thread, any number of times.
void InitCurlOnce();
// The detail that curl wrote into its error buffer, or else the code's text.
QString CurlMessage(CURLcode code, const char *detail);

} // namespace CurlEasy
