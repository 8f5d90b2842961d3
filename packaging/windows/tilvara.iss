; The Tilvara installer (Inno Setup 6). It packages the install tree that CMake's install step
; leaves (tilvara.exe, Qt's libraries, plugins and translations; see docs/RELEASING.md):
;
;   iscc /DAppVersion=1.2.0 /DSourceDir=C:\tilvara\install packaging\windows\tilvara.iss
;   iscc ... /DSign "/Stilvarasign=signtool.exe sign /fd sha256 /tr http://timestamp.digicert.com /td sha256 /f cert.pfx /p PASSWORD $f" ...
;
; The running program updates itself by starting the downloaded installer with
;   /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS /SP-
; so this installer must close a running copy without asking (CloseApplications=force; the copy
; holds the mutex named in AppMutex) and start it again afterwards (the program registers its
; restart with Windows). It installs per user, so an update never asks for administrator rights.

#ifndef AppVersion
  #error Give the version: iscc /DAppVersion=X.Y.Z
#endif
#ifndef SourceDir
  #error Give the install tree: iscc /DSourceDir=PATH (cmake --install build --prefix PATH)
#endif
#ifndef OutputDir
  #define OutputDir "..\..\build\installer"
#endif

[Setup]
; Never change the AppId: Windows knows the installed program (and its updates) by it.
AppId={{6C1E9A53-2F7B-4D8E-A04C-93B5D1F7E268}
AppName=Tilvara
AppVersion={#AppVersion}
AppVerName=Tilvara {#AppVersion}
AppPublisher=Tilvara
AppPublisherURL=https://tilvara.com
AppSupportURL=https://tilvara.com
VersionInfoVersion={#AppVersion}
; Per user: no UAC prompt, also not for a silent update started by the program itself.
PrivilegesRequired=lowest
PrivilegesRequiredOverridesAllowed=
DefaultDirName={autopf}\Tilvara
DefaultGroupName=Tilvara
DisableProgramGroupPage=yes
DisableDirPage=auto
; 64-bit Windows 10 or later.
ArchitecturesAllowed=x64
ArchitecturesInstallIn64BitMode=x64
MinVersion=10.0
; The update closes the running program without asking and starts it again.
CloseApplications=force
RestartApplications=yes
AppMutex=TilvaraDesktopClient
SetupMutex=TilvaraDesktopClientSetup
SetupIconFile=tilvara.ico
UninstallDisplayIcon={app}\tilvara.exe
UninstallDisplayName=Tilvara
WizardStyle=modern
Compression=lzma2/max
SolidCompression=yes
OutputDir={#OutputDir}
OutputBaseFilename=Tilvara_Setup_{#AppVersion}
#ifdef Sign
; The signing command is given to the compiler as /Stilvarasign=... (docs/RELEASING.md); the
; installer and its uninstaller are both signed.
SignTool=tilvarasign
SignedUninstaller=yes
#endif

[Languages]
Name: "arabic"; MessagesFile: "compiler:Languages\Arabic.isl"
Name: "english"; MessagesFile: "compiler:Default.isl"

[CustomMessages]
arabic.DeleteUserData=هل تريد حذف بيانات Tilvara المحفوظة على هذا الجهاز أيضاً (الإعدادات والملفات المؤقتة والسجل)؟
english.DeleteUserData=Also delete Tilvara's data on this computer (settings, cached files and the log)?

[Files]
Source: "{#SourceDir}\bin\*"; DestDir: "{app}"; Flags: ignoreversion recursesubdirs createallsubdirs

[Icons]
Name: "{autoprograms}\Tilvara"; Filename: "{app}\tilvara.exe"

[Run]
; After an install with the wizard only; a silent update is restarted by Windows instead.
Filename: "{app}\tilvara.exe"; Description: "{cm:LaunchProgram,Tilvara}"; Flags: nowait postinstall skipifsilent

[UninstallDelete]
Type: filesandordirs; Name: "{app}\plugins"
Type: filesandordirs; Name: "{app}\translations"

[Code]
// The user's data stays unless the user asks for it to go (never asked in a silent uninstall).
procedure CurUninstallStepChanged(CurUninstallStep: TUninstallStep);
begin
  if (CurUninstallStep = usPostUninstall) and (not UninstallSilent) then
    if MsgBox(CustomMessage('DeleteUserData'), mbConfirmation, MB_YESNO or MB_DEFBUTTON2) = IDYES then
    begin
      DelTree(ExpandConstant('{userappdata}\Tilvara'), True, True, True);
      DelTree(ExpandConstant('{localappdata}\Tilvara'), True, True, True);
      RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, 'Software\Tilvara');
    end;
end;
