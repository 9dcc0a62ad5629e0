// The facade's catalogue downloads, the support mail and the app-control calls.

#include <sys/utsname.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/cloud/FileStorage.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/device/UrlOpener.h"
#include "platform/storage/DataFolder.h"
#include "services/Vexa_AppHelper.h"

// Fetches catalogue images into local files and opens a pre-filled support mail. A download needs
// a storage setting, an object path and a local file; the storage client is built on the first
// valid request and kept in m_catalogueStorage for later ones. The mail runs in one pass:
// Send_MailCS takes the address from Settings, MailSubject and MailBody produce plain text,
// EscapeURL encodes both, and the finished link goes to UrlOpener. Missing settings are answered
// at once with false through the callback, if one was given.
void Vexa_AppHelper::DownloadCatalogueImage(const std::string& objectPath, const std::string& localFile,
                                            std::function<void(bool)> done) {
    const std::string bucket = Settings ? Settings->Url_CatalogueStorage : std::string();
    if (bucket.empty() || objectPath.empty() || localFile.empty()) {
        if (done) done(false);
        return;
    }
    // Built once and reused, so a storage setting that changes later has no effect on an existing
    // client. A relative setting such as "catalogue" becomes a folder below the data folder, while
    // an absolute one is used as it stands.
    if (!m_catalogueStorage) {
        std::filesystem::path folder(bucket);
        if (folder.is_relative()) folder = platform::DataFolder::Path() / folder;
        m_catalogueStorage = std::make_unique<platform::cloud::FileStorage>(folder);
        m_catalogueStorage->SetMaxBytes(kMaxCatalogueImageBytes);
    }
    // The callback owns copies of the path and of done, since the caller's references may be gone
    // when the download ends. It touches no member of the facade.
    m_catalogueStorage->Download(objectPath, localFile,
                                 [objectPath, done = std::move(done)](const platform::cloud::Error& error) {
                                     if (error) LUMO_LOG_ERROR("catalogue image " + objectPath + ": " + error.message);
                                     if (done) done(!error);
                                 });
}

namespace {

// The operating system's name and version, and the machine type standing
// in for a device model.
std::pair<std::string, std::string> DeviceInfo() {
    utsname name{};
    if (uname(&name) != 0) return {"unknown", "unknown"};
    // The order is model first, then system, because MailBody unpacks the pair by position.
    // Machine "aarch64" with system "Linux" and release "5.10" gives {"aarch64", "Linux 5.10"}.
    return {name.machine, std::string(name.sysname) + " " + name.release};
}

}  // namespace

// Title "Cards" and user "42" give "[Cards] 42". The text is still unescaped here.
std::string Vexa_AppHelper::MailSubject(const std::string& _gameTitle, const std::string& _uid) const {
    return platform::Format("[{0}] {1}", _gameTitle, _uid);
}

// Returns raw text with plain line feeds, which EscapeURL later turns into %0A. User id and
// version come from the caller, the last two ids from the facade's own members.
std::string Vexa_AppHelper::MailBody(const std::string& _uid, const std::string& _appVer) const {
    const std::string nl = "\n";
    const auto [model, os] = DeviceInfo();
    std::string body;
    body += "\u203b If you edit the title and Device Info, the feedback on inquiries can be delayed." + nl + nl;
    body += "You must fill out the blank." + nl;
    body += "A.E - mail: " + nl;
    body += "B. What can I do for you?:" + nl + nl;
    body += "(If the inquiry is related to a payment item, please fill out the information below.)" + nl;
    body += "C.Purchased Product: " + nl;
    body += "D.Purchased Date: " + nl;
    body += "E.Payment E-mail: " + nl + nl;
    body += "*Device Info." + nl;
    body += "-model: " + model + nl;
    body += "-os: " + os + nl;
    body += "-vn: " + _appVer + nl;
    body += "-UserID: " + _uid + nl;
    body += "-Vexa_GID: " + m_userId + nl;
    body += "-AmplitudeID: " + m_evUuid + nl;
    return body;
}

void Vexa_AppHelper::Send_MailCS(const std::string& _gameTitle, const std::string& _uid, const std::string& _appVer,
                                 std::function<void(bool opened)> onResult) {
    const std::string address = Settings ? Settings->SupportMail : std::string();
    if (address.empty()) {
        LUMO_LOG_ERROR("Send_MailCS: no support address is set (vexa.SupportMail)");
        if (onResult) onResult(false);
        return;
    }
    // Subject and body are escaped separately, before joining, so that an "&" or "?" in a game
    // title can't start a new field of the link. The address is inserted unescaped.
    const std::string link = "mailto:" + address + "?subject=" + EscapeURL(MailSubject(_gameTitle, _uid)) +
                             "&body=" + EscapeURL(MailBody(_uid, _appVer));
    platform::device::UrlOpener::Instance().OpenMail(link, address, std::move(onResult));
}

// Expects text that is not yet escaped: a second pass would turn "%20" into "%2520".
std::string Vexa_AppHelper::EscapeURL(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // Worst case, where each byte grows to three characters.
    out.reserve(text.size() * 3);
    // The bytes must be unsigned: a negative char is undefined for isalnum and would give a
    // negative index into kHex below.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";  // form encoding's "+", which mail programs would show as a plus
        } else {
            out += '%';
            // High half first, then low: "&" is 0x26 and becomes %26. A multi-byte UTF-8 character
            // is written as one such group per byte.
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}
