#include "core/updater/installer_launcher.h"

#include <QDir>
#include <QProcess>

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h>
#include <softpub.h>
#include <wintrust.h>
// clang-format on
#endif

std::optional<QString> SystemInstallerLauncher::verify(const QString &path) {
#ifdef Q_OS_WIN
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

    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (status != ERROR_SUCCESS)
        return QStringLiteral("the installer's signature is not valid (0x%1)")
            .arg(quint32(status), 8, 16, QLatin1Char('0'));
    return std::nullopt;
#else
    // Authenticode exists only on Windows; the installer cannot run anywhere else anyway.
    Q_UNUSED(path);
    return std::nullopt;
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
