; The Windows installer: puts morvane.exe under Program Files\Morvane for all
; users, with a Start-menu shortcut and an entry under Add/Remove Programs
; whose uninstaller takes all of it away again. Both run silently with /S.
;
; Windows neither overwrites nor deletes a program that is running, so both
; first close a running board, as its close box would (it has nothing to
; save). If it does not go, they say so and stop before changing anything; a
; silent run ends with exit code 2.
;
; Built by the windows_package target (cmake/WindowsPackaging.cmake), which
; passes what it needs with /D:
;   VERSION       the program's version, three numbers (3.0.0)
;   PROGRAM_EXE   the built morvane.exe
;   LICENSE_TXT   the licence text with Windows line ends
;   ICON          the program's icon, morvane.ico
;   OUTFILE       the installer to write
;   HEADER_FILE   a scratch file for the installer's header
;   HEADER_TOOL   tools/release/zero_pe_timestamp.py, which takes its PE time stamp out
; and, to sign the installer and its uninstaller (packaging/windows/sign.sh):
;   SIGN_SCRIPT, SIGN_PKCS12, SIGN_PASSWORD_FILE, SIGN_TIMESTAMP_URL

!macro REQUIRE_DEFINE NAME
  !ifndef ${NAME}
    !error "makensis needs /D${NAME}=..."
  !endif
!macroend
!insertmacro REQUIRE_DEFINE VERSION
!insertmacro REQUIRE_DEFINE PROGRAM_EXE
!insertmacro REQUIRE_DEFINE LICENSE_TXT
!insertmacro REQUIRE_DEFINE ICON
!insertmacro REQUIRE_DEFINE OUTFILE
!insertmacro REQUIRE_DEFINE HEADER_FILE
!insertmacro REQUIRE_DEFINE HEADER_TOOL

Unicode true

; The same source makes the same installer: NSIS's stub carries the time it
; was built in its PE header, which the uninstaller is made from too, so the
; header goes out with none (as our own programs are linked).
!packhdr "${HEADER_FILE}" '"${HEADER_TOOL}" "${HEADER_FILE}"'

!ifdef SIGN_SCRIPT
  ; The uninstaller is signed before it goes into the installer, the
  ; installer once it is written; a failure fails the build.
  !uninstfinalize '"${SIGN_SCRIPT}" "%1" "${SIGN_PKCS12}" "${SIGN_PASSWORD_FILE}" "${SIGN_TIMESTAMP_URL}"' = 0
  !finalize '"${SIGN_SCRIPT}" "%1" "${SIGN_PKCS12}" "${SIGN_PASSWORD_FILE}" "${SIGN_TIMESTAMP_URL}"' = 0
!endif
; A 64-bit installer for a 64-bit program: Program Files and the registry are
; the native ones, without the 32-bit redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
; The whole machine: Program Files, the all-users Start menu and HKLM.
RequestExecutionLevel admin
; Its pages drawn sharp at 125 % and 150 %, not enlarged as one blurred image.
ManifestDPIAware true

!define PRODUCT "Morvane 3.0"
!define PUBLISHER "The Morvane developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; The board's window class (framework/win32/win32_backend.cpp).
!define BOARD_WINDOW_CLASS "MorvaneBoard"
; How long a board may take to close, in tenths of a second.
!define BOARD_CLOSE_TENTHS 100

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Morvane"
; An earlier install is updated where it is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_LICENSE "${LICENSE_TXT}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

# The installer speaks the user's Windows language where it has it, in
# NSIS's own language files, else English: the languages of po/LINGUAS.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "PortugueseBR"
!insertmacro MUI_LANGUAGE "Russian"

# Its own two messages, as in po/LL.po's words for the board.
LangString StillRunning ${LANG_ENGLISH} "${PRODUCT} is still running and did not close when asked.$\r$\n$\r$\nClose it (also where another user runs it), then start this again. Nothing has been changed."
LangString StillRunning ${LANG_FRENCH} "${PRODUCT} est toujours ouvert et ne s'est pas fermé quand on le lui a demandé.$\r$\n$\r$\nFermez-le (aussi là où un autre utilisateur l'a ouvert), puis relancez ceci. Rien n'a été modifié."
LangString StillRunning ${LANG_GERMAN} "${PRODUCT} läuft noch und hat sich auf Anfrage nicht beendet.$\r$\n$\r$\nSchließen Sie es (auch dort, wo ein anderer Benutzer es ausführt), und starten Sie dies dann erneut. Es wurde nichts geändert."
LangString StillRunning ${LANG_SPANISH} "${PRODUCT} sigue abierto y no se cerró cuando se le pidió.$\r$\n$\r$\nCiérrelo (también donde otro usuario lo tenga abierto) y vuelva a iniciar esto. No se ha cambiado nada."
LangString StillRunning ${LANG_ITALIAN} "${PRODUCT} è ancora aperto e non si è chiuso quando richiesto.$\r$\n$\r$\nChiudilo (anche dove lo usa un altro utente), poi avvia di nuovo questo programma. Non è stato cambiato nulla."
LangString StillRunning ${LANG_PORTUGUESEBR} "${PRODUCT} ainda está aberto e não fechou quando pedido.$\r$\n$\r$\nFeche-o (também onde outro usuário o usa) e inicie isto de novo. Nada foi alterado."
LangString StillRunning ${LANG_RUSSIAN} "${PRODUCT} всё ещё работает и не закрылся по запросу.$\r$\n$\r$\nЗакройте его (в том числе у другого пользователя) и запустите это снова. Ничего не изменено."
LangString RestartToRemove ${LANG_ENGLISH} "Windows must restart to remove the rest of ${PRODUCT}. Restart now?"
LangString RestartToRemove ${LANG_FRENCH} "Windows doit redémarrer pour supprimer le reste de ${PRODUCT}. Redémarrer maintenant ?"
LangString RestartToRemove ${LANG_GERMAN} "Windows muss neu starten, um den Rest von ${PRODUCT} zu entfernen. Jetzt neu starten?"
LangString RestartToRemove ${LANG_SPANISH} "Windows debe reiniciarse para quitar el resto de ${PRODUCT}. ¿Reiniciar ahora?"
LangString RestartToRemove ${LANG_ITALIAN} "Windows deve riavviarsi per rimuovere il resto di ${PRODUCT}. Riavviare ora?"
LangString RestartToRemove ${LANG_PORTUGUESEBR} "O Windows precisa reiniciar para remover o restante de ${PRODUCT}. Reiniciar agora?"
LangString RestartToRemove ${LANG_RUSSIAN} "Windows нужно перезапустить, чтобы удалить остаток ${PRODUCT}. Перезапустить сейчас?"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Morvane"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}. MIT licence."
VIAddVersionKey /LANG=${LANG_ENGLISH} "OriginalFilename" "morvane-${VERSION}-setup.exe"

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

; Closes every board of this session: WM_CLOSE to each window of its class,
; then waits, bounded, until no such window is left and $INSTDIR\morvane.exe
; can be opened for writing, which Windows refuses while any copy of it runs
; (also one in another user's session, whose window is not seen here).
; Stops the installer or uninstaller, before it has changed anything, when
; the board does not go.
!macro CLOSE_RUNNING_BOARD UN
Function ${UN}CloseRunningBoard
  Push $0
  Push $1
  StrCpy $1 0
  ${Do}
    FindWindow $0 "${BOARD_WINDOW_CLASS}"
    ${If} $0 <> 0
      SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
    ${ElseIfNot} ${FileExists} "$INSTDIR\morvane.exe"
      ${Break}
    ${Else}
      ClearErrors
      FileOpen $0 "$INSTDIR\morvane.exe" a
      ${IfNot} ${Errors}
        FileClose $0
        ${Break}
      ${EndIf}
    ${EndIf}
    ${If} $1 >= ${BOARD_CLOSE_TENTHS}
      DetailPrint "${PRODUCT} is still running."
      MessageBox MB_OK|MB_ICONSTOP "$(StillRunning)" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    Sleep 100
    IntOp $1 $1 + 1
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_BOARD ""
!insertmacro CLOSE_RUNNING_BOARD "un."

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Morvane" SecProgram
  SectionIn RO
  Call CloseRunningBoard
  ; A file that cannot be written stops the install; it is never skipped.
  AllowSkipFiles off
  SetOutPath "$INSTDIR"
  File "/oname=morvane.exe" "${PROGRAM_EXE}"
  File "/oname=LICENSE.txt" "${LICENSE_TXT}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; A single shortcut goes straight into Programs, without a folder of its own.
  CreateShortcut "${SHORTCUT}" "$INSTDIR\morvane.exe" "" "$INSTDIR\morvane.exe" 0 SW_SHOWNORMAL "" "Even-money advisor for single-zero roulette"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\morvane.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as Add/Remove Programs reads it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Exactly what the installer put there, and the folder only once it is empty:
; nothing of the user's goes with it. The board is closed first; only what
; Windows still holds after that (a scanner reading the file, say) is left
; for the next restart, which is then asked for.
Section "Uninstall"
  Call un.CloseRunningBoard
  Delete "${SHORTCUT}"
  Delete /REBOOTOK "$INSTDIR\morvane.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir /REBOOTOK "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${If} ${RebootFlag}
    ; 3010: done, but Windows must restart to finish (ERROR_SUCCESS_REBOOT_REQUIRED).
    SetErrorLevel 3010
    MessageBox MB_YESNO|MB_ICONQUESTION "$(RestartToRemove)" /SD IDNO IDNO +2
    Reboot
  ${EndIf}
SectionEnd
