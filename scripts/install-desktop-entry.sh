#!/usr/bin/env bash
# Installs a desktop entry for this user so that tavorin: links open the app.
set -euo pipefail
binary="$1"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
cat > "$apps/app.tavorin.desktop.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Tavorin
Comment=Tavorin desktop application
Exec="$binary" %u
Terminal=false
Categories=Office;ProjectManagement;
MimeType=x-scheme-handler/tavorin;
StartupWMClass=app.tavorin.desktop
ENTRY
if command -v update-desktop-database >/dev/null; then update-desktop-database "$apps" >/dev/null 2>&1 || true; fi
if command -v xdg-mime >/dev/null; then xdg-mime default app.tavorin.desktop.desktop x-scheme-handler/tavorin || true; fi
