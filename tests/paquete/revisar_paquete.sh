#!/usr/bin/env bash
# The package's files and control fields: what a plant PC gets, and never a run-time file.
set -euo pipefail
deb=$1
fallas=0
falla() {
  echo "FALLA: $*" >&2
  fallas=$((fallas + 1))
}

contenido=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for archivo in /opt/zunel/pravik /opt/zunel/mirafen /opt/zunel/sostel /opt/zunel/simplanta \
  /opt/zunel/simweb /opt/zunel/ok.ico /opt/zunel/bad.ico /opt/zunel/conexion.ico \
  /opt/zunel/pravik.png /usr/share/zunel/schema.sql /usr/share/doc/zunel/README.md \
  /usr/share/doc/zunel/copyright /usr/share/doc/zunel/changelog.gz \
  /usr/share/applications/zunel-pravik.desktop /usr/share/applications/zunel-mirafen.desktop \
  /usr/share/desktop-directories/zunel.directory /etc/xdg/menus/applications-merged/zunel.menu \
  /usr/share/icons/hicolor/64x64/apps/zunel-pravik.png \
  /usr/share/icons/hicolor/64x64/apps/zunel-mirafen.png /lib/udev/rules.d/60-zunel-ftdi.rules; do
  grep -qx "$archivo" <<<"$contenido" || falla "missing $archivo"
done
# Whatever an installation writes stays out, so that upgrades and removals keep it.
prohibidos='/(pravik\.ini|mirafen\.ini|zunel\.key|nodera\.db|access\.db|escalas\.txt|zunelsaf\.ini|zunel\.log|saf\.dat|save\.txt|[^/]*\.lock|pravik\.ventana[^/]*)$'
if grep -E "$prohibidos" <<<"$contenido"; then falla "run-time files in the package"; fi
# The programs' folder holds programs and icons only, all from the build.
grep '^/opt/zunel/.' <<<"$contenido" | grep -vE '/(pravik|mirafen|sostel|simplanta|simweb|[a-z]+\.(ico|png))$' &&
  falla "unexpected files in /opt/zunel"

campo() { dpkg-deb -f "$deb" "$1"; }
[[ $(campo Package) == zunel ]] || falla "Package: $(campo Package)"
[[ $(campo Version) == 1.3.47 ]] || falla "Version: $(campo Version)"
[[ $(campo Architecture) == amd64 ]] || falla "Architecture: $(campo Architecture)"
depende=$(campo Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
# Plugins, drivers and Qt's Spanish texts loaded at run time, and libraries found by
# dpkg-shlibdeps in the binaries.
for paquete in tdsodbc libqt6sql6-sqlite libqt6sql6-odbc libqt6gui6 adduser qt6-translations-l10n \
  libqt6serialport6 libqt6widgets6 libsodium23 libcurl4 libxcb1; do
  grep -qx "$paquete" <<<"$depende" || falla "Depends lacks $paquete: $(campo Depends)"
done

control=$(mktemp -d)
trap 'rm -rf "$control"' EXIT
dpkg-deb -e "$deb" "$control"
grep -qx /etc/xdg/menus/applications-merged/zunel.menu "$control/conffiles" ||
  falla "the menu file is not a conffile"
for guion in postinst postrm; do
  [[ -x $control/$guion ]] || falla "$guion is not executable"
  sh -n "$control/$guion" || falla "$guion does not parse"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./lib/udev/rules.d/60-zunel-ftdi.rules |
  grep -q 'DRIVERS=="ftdi_sio", ATTR{latency_timer}="1"' || falla "the udev rule does not set latency_timer"
dpkg-deb -I "$deb"
((fallas == 0))
