#!/usr/bin/env bash
# fetch-printer-ppds.sh [DEST]: the PPDs of the real printers that the picture tests print through,
# taken from Debian's packages into DEST (default build/printer-ppds), one QUEUE.ppd each. The
# packages are downloaded and unpacked there, never installed, so nothing reconfigures the
# machine's own print service. Safe to run again: it does nothing when every PPD is there.
#
# openprinting-ppds holds the vendors' PostScript PPDs behind a CUPS driver program, which prints
# one with `cat URI`; hpcups' PPDs are compiled from its driver file with ppdc.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=$(realpath -m "${1:-build/printer-ppds}")

declare -A openprinting=(
  [HP_Designjet_800PS]=HP/HP_Designjet_800_PS3.ppd       # large-format plotter, no margins on A4
  [HP_DesignJet_2500CP]=HP/HP_DesignJet_2500CP_PS3.ppd   # large-format plotter, 27 mm margins on A4
  [Samsung_C140x]=Samsung/PS/Samsung_C140x_Series.ppd    # colour laser, 4.4 mm all round
  [Brother_HL-2600CN]=Brother/BR2600CN_GPL.ppd           # colour laser
  [Ricoh_SP_2200L]=Ricoh/PCL5/Ricoh-SP_2200L_PCL5.ppd    # monochrome laser
  [Lexmark_6500e]=Lexmark/Lexmark_6500e_Series.ppd       # laser, 1200x600 dpi by default
  [HP_Officejet_9100]=HP/hp_officejet_9100_series.ppd    # inkjet, 12.4 mm at the bottom
)
declare -A hpcups=(
  [HP_DeskJet_2540]=hp-deskjet_2540_series.ppd.gz        # inkjet, 14.5 mm at the bottom
  [HP_Photosmart_1115]=hp-photosmart_1115.ppd.gz         # photo inkjet
)

all_there() {
  local queue
  for queue in "${!openprinting[@]}" "${!hpcups[@]}"; do
    [ -s "$dest/$queue.ppd" ] || return 1
  done
}
all_there && exit 0

work=$dest/packages
rm -rf "$work"
mkdir -p "$work"
cd "$work"
# apt-get download writes into the current folder; it needs the package lists, which a fresh
# machine may not have yet.
apt-get download openprinting-ppds printer-driver-hpcups >/dev/null 2>&1 ||
  { apt-get update -qq && apt-get download openprinting-ppds printer-driver-hpcups >/dev/null; }
for deb in ./*.deb; do dpkg-deb -x "$deb" unpacked; done

for queue in "${!openprinting[@]}"; do
  unpacked/usr/lib/cups/driver/openprinting-ppds cat "openprinting-ppds:0/ppd/openprinting/${openprinting[$queue]}" \
    >"$dest/$queue.ppd.new"
  mv "$dest/$queue.ppd.new" "$dest/$queue.ppd"
done
# No PPD of these offers dots finer down than across; Wine's driver takes only a resolution that
# the PPD offers, so the tests' laser gets one more choice, 600x1200 dpi, beside its own.
printf '\n%s\n' '*Resolution 600x1200dpi/600x1200: "<</HWResolution [600 1200]>> setpagedevice"' >>"$dest/Lexmark_6500e.ppd"
ppdc -z -d compiled unpacked/usr/share/cups/drv/hpcups.drv 2>/dev/null
for queue in "${!hpcups[@]}"; do
  gunzip -c "compiled/${hpcups[$queue]}" >"$dest/$queue.ppd.new"
  mv "$dest/$queue.ppd.new" "$dest/$queue.ppd"
done

cd "$dest"
rm -rf "$work"
all_there || { echo "fetch-printer-ppds.sh: some PPDs are missing in $dest" >&2; exit 1; }
