/*
 * Asks Windows whether an installer's signature holds, reads the signer's name from the result,
 * and launches the program as an independent process. A check opens a verification state, reads
 * the name out of it and then closes it, in that order. The caller gets either a name or a reason
 * for its absence, which InstallerTrust::decide can weigh against the configured publisher.
 */
#include "core/updater/installer_launcher.h"

#include <QDir>
#include <QProcess>

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h>
#include <softpub.h>
#include <wintrust.h>
#include <wincrypt.h>
// clang-format on
#endif

#ifdef Q_OS_WIN
namespace {

// The signer's simple display name (its certificate subject's common name) from a verified state.
std::optional<QString> signerName(HANDLE state) {
    // Walks from the state to its first signer and then to entry 0 of that signer's chain, the
    // signing certificate itself. A missing link at any step ends in nullopt.
    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR *signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT *cert = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    if (!cert || !cert->pCert) return std::nullopt;
    wchar_t name[512] = {};
    const DWORD length = CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name,
                                            DWORD(std::size(name)));
    // The length counts the terminating null, so 1 means an empty name, which is treated as no
    // signer.
    if (length <= 1) return std::nullopt;
    return QString::fromWCharArray(name);
}

} // namespace
#endif

SignatureCheck SystemInstallerLauncher::signature(const QString &path) {
#ifdef Q_OS_WIN
    // Must outlive both WinVerifyTrust calls, because fileInfo points into its buffer.
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_SAFER_FLAG;

    SignatureCheck check;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (status == ERROR_SUCCESS) check.signer = signerName(data.hWVTStateData);
    // The unsigned cast prints the status as eight hex digits: a file without a signature
    // (TRUST_E_NOSIGNATURE) gives 0x800b0100.
    if (!check.signer)
        check.detail =
            QStringLiteral("signature not valid, 0x%1").arg(quint32(status), 8, 16, QLatin1Char('0'));
    // The verify call leaves its state allocated whether it succeeded or not. Closing it frees the
    // certificate data, so the name has to be copied out before this.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return check;
#else
    // Authenticode exists only on Windows; the installer cannot run anywhere else anyway.
    Q_UNUSED(path);
    return {std::nullopt, QStringLiteral("signatures are checked on Windows only")};
#endif
}

bool SystemInstallerLauncher::startDetached(const QString &program, const QStringList &arguments,
                                            QString *error) {
    QProcess process;
    process.setProgram(QDir::toNativeSeparators(program));
    process.setArguments(arguments);
    if (process.startDetached()) return true;
    if (error) *error = QStringLiteral("cannot start the installer: ") + process.errorString();
    return false;
}
