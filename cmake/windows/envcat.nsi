; envcat's Windows installer (makensis -DVERSION=… -DSTAGE=<the zip's folder> -DOUTFILE=…),
; made by scripts/windows.sh package: the zip's files under Program Files\envcat, a
; start-menu entry for the demo host and an uninstaller.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "envcat ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\envcat"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "envcat"
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateDirectory "$SMPROGRAMS\envcat"
    CreateShortcut "$SMPROGRAMS\envcat\envcat.lnk" "$INSTDIR\envcat-host.exe"
    WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\envcat" "DisplayName" "envcat ${VERSION}"
    WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\envcat" "UninstallString" '"$INSTDIR\uninstall.exe"'
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\envcat\envcat.lnk"
    RMDir "$SMPROGRAMS\envcat"
    RMDir /r "$INSTDIR"
    DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\envcat"
SectionEnd
