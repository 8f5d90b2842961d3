/*
 * Decides from a file's hash and signer whether an installer may start, ending at the first check
 * that refuses. The published hash is compared first, then the signer if a publisher is
 * configured; with neither to go by, the answer is a refusal.
 */
#include "core/updater/installer_trust.h"

#include "config/app_config.h"

namespace {

// Returned by reference so that publisher() and setPublisherForTests() share one value. An engaged
// but empty string still overrides the built-in publisher, with none.
std::optional<QString> &publisherOverride() {
    static std::optional<QString> publisher;
    return publisher;
}

TrustVerdict refuse(const QString &userText, const QString &detail) {
    return {false, userText, detail};
}

} // namespace

TrustVerdict InstallerTrust::decide(const QString &publisher, const InstallerEvidence &evidence) {
    // A published hash that is blank after trimming refuses, unlike an absent one. Case is ignored
    // because both are hex: "AB12" matches "ab12".
    if (evidence.publishedSha256) {
        const QString expected = evidence.publishedSha256->trimmed();
        if (expected.isEmpty() || expected.compare(evidence.sha256.trimmed(), Qt::CaseInsensitive) != 0)
            return refuse(kChanged, QStringLiteral("the installer does not match its published SHA-256"));
    }
    if (!publisher.isEmpty()) {
        if (!evidence.signer) {
            const QString why = evidence.signatureDetail.isEmpty() ? QStringLiteral("no valid signature")
                                                                   : evidence.signatureDetail;
            return refuse(kNotOurs,
                          QStringLiteral("the installer is not signed by %1 (%2)").arg(publisher, why));
        }
        if (*evidence.signer != publisher)
            return refuse(kNotOurs, QStringLiteral("the installer is signed by \"%1\", not by \"%2\"")
                                        .arg(*evidence.signer, publisher));
        return {true, {}, {}};
    }
    // A hash that is present has already matched above, so its absence is the one case left to
    // refuse.
    if (!evidence.publishedSha256)
        return refuse(
            kUnverifiable,
            QStringLiteral("no publisher is configured and the feed gives no SHA-256 for the installer"));
    return {true, {}, {}};
}

QString InstallerTrust::publisher() {
    if (publisherOverride()) return *publisherOverride();
    return QString::fromUtf8(AppConfig::kInstallerPublisher);
}

void InstallerTrust::setPublisherForTests(std::optional<QString> publisher) {
    publisherOverride() = std::move(publisher);
}
