/*
 * Sets libcurl up once per process and words a failed transfer, whose detail buffer must be
 * non-null and zero-terminated.
 */
#include "platform/rtl/CurlEasy.h"

#include <mutex>

namespace CurlEasy {

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString CurlMessage(CURLcode code, const char *detail)
{
    return detail[0] != '\0' ? QString::fromUtf8(detail)
                             : QString::fromUtf8(curl_easy_strerror(code));
}

} // namespace CurlEasy
