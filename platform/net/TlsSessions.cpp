#include "platform/net/TlsSessions.h"

#include <curl/curl.h>

namespace platform::net {

// Only the sessions: the client's multi handle already shares its
// connections and its host name cache among its transfers.
TlsSessions::TlsSessions() {
    CURLSH* share = curl_share_init();
    if (share && curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
        curl_share_cleanup(share);
        share = nullptr;
    }
    m_share = share;
}

TlsSessions::~TlsSessions() {
    if (m_share) curl_share_cleanup(static_cast<CURLSH*>(m_share));
}

void TlsSessions::Use(void* curlEasy) const {
    // Without a share every connection makes a full handshake, as before.
    if (m_share) curl_easy_setopt(static_cast<CURL*>(curlEasy), CURLOPT_SHARE, static_cast<CURLSH*>(m_share));
}

}  // namespace platform::net
