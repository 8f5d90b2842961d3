#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Hands an address to the system's default handler (browser, mail program, dialler), never
// opening anything inside the program. Addresses that come from the server are opened only when
// they are http or https with a host; "mailto:" and "tel:" pass only where the program builds
// them itself. Anything else (file:, UNC paths, smb:, custom protocols, schemeless text) is
// refused with one console line and is never handed over.
namespace ExternalLink {

enum class Source {
    server,         // an address exactly as the server sent it
    builtMailOrTel, // "mailto:" or "tel:" put in front of a server value by the program
};

bool isAllowed(const QUrl &url, Source source = Source::server);

// "mailto:" and the address when it is one plain address: exactly one "@" with text on both sides,
// and none of the characters that would give the mail program more recipients, header fields
// ("?attach=..."), a fragment or percent-encoded text; no spaces, control or direction characters.
// Empty otherwise.
QString mailtoFor(const QString &address);
// "tel:" and the number when it is digits (0-9) with an optional leading "+" and spaces between,
// which are dropped. Empty otherwise.
QString telFor(const QString &phone);

// True when the address was allowed and the system said it could open it.
bool open(const QString &address, Source source = Source::server);

// Tests record instead of opening: the opener receives every allowed address.
using Opener = std::function<bool(const QUrl &url)>;
void setOpener(Opener opener); // an empty opener restores QDesktopServices::openUrl

} // namespace ExternalLink
