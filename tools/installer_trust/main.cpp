// Asks the update's trust policy about a file, with the signer found by another tool (on Linux,
// osslsigncode). Used by scripts/check-authenticode.
//
//   tilvara-installer-trust [--publisher NAME] [--signer NAME] [--published-sha256 HEX] FILE
//
// Prints the verdict; exit status 0 when the installer would start, 1 when it would be refused.
#include "core/updater/installer_trust.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Would the updater start this installer?"));
    parser.addHelpOption();
    const QCommandLineOption publisher(QStringLiteral("publisher"),
                                       QStringLiteral("The configured publisher (default: none)."),
                                       QStringLiteral("name"));
    const QCommandLineOption signer(
        QStringLiteral("signer"),
        QStringLiteral("The valid signature's signer (default: no valid signature)."),
        QStringLiteral("name"));
    const QCommandLineOption published(QStringLiteral("published-sha256"),
                                       QStringLiteral("The SHA-256 the version feed gives."),
                                       QStringLiteral("hex"));
    parser.addOptions({publisher, signer, published});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The installer."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) parser.showHelp(2);

    QFile file(parser.positionalArguments().first());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        return 2;
    }
    InstallerEvidence evidence;
    if (parser.isSet(signer)) evidence.signer = parser.value(signer);
    evidence.sha256 =
        QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    if (parser.isSet(published)) evidence.publishedSha256 = parser.value(published);
    const TrustVerdict verdict = InstallerTrust::decide(parser.value(publisher), evidence);
    if (verdict.trusted)
        std::printf("trusted\n");
    else
        std::printf("refused: %s\n", qPrintable(verdict.detail));
    return verdict.trusted ? 0 : 1;
}
