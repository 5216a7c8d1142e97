#!/usr/bin/env bash
# Builds the Debian package and checks it:
#   scripts/package.sh                 build build/release/telvarin_<version>_<arch>.deb,
#                                      list it, validate its desktop entry and
#                                      AppStream metadata, and run lintian on it
#                                      (an error fails the script)
#   scripts/package.sh --install-test  also install it with apt-get into a fresh
#                                      Debian 12 root made by debootstrap (as root)
#                                      and run the three programs there; the mirror
#                                      and any proxy are this machine's own, read
#                                      from its apt configuration
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
cmake --build --preset release --target package
deb=$(ls -t build/release/telvarin_*.deb | head -n1)
echo "package: $deb"

listing=$(dpkg-deb -c "$deb")
echo "$listing"
for path in ./usr/bin/telvarin ./usr/bin/telvarin-crypt ./usr/bin/telvarin-info \
            ./usr/share/applications/telvarin.desktop ./usr/share/mime/packages/telvarin.xml \
            ./usr/share/metainfo/org.telvarin.viewer.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/telvarin.svg \
            ./usr/share/icons/hicolor/scalable/mimetypes/application-x-telvarin-encrypted-image.svg \
            ./usr/share/icons/hicolor/scalable/mimetypes/application-x-telvarin-encrypted-video.svg \
            ./usr/share/man/man1/telvarin.1.gz ./usr/share/man/man1/telvarin-crypt.1.gz \
            ./usr/share/man/man1/telvarin-info.1.gz \
            ./usr/share/man/es/man1/telvarin.1.gz \
            ./usr/share/doc/telvarin/copyright ./usr/share/doc/telvarin/changelog.gz \
            ./usr/share/telvarin/translations/telvarin_en.qm; do
    grep -q " $path\$" <<<"$listing" || { echo "package.sh: $path is missing" >&2; exit 1; }
done
dpkg-deb -f "$deb" Package Version Depends
desktop-file-validate packaging/telvarin.desktop
appstreamcli validate --no-net packaging/org.telvarin.viewer.metainfo.xml
# Debian's own checker: any error fails the package (warnings are shown).
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "package.sh: contents and metadata are valid, lintian finds no error"

if [ "${1:-}" = "--install-test" ]; then
    command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap
    chroot_dir=$(mktemp -d /var/tmp/telvarin-debian12.XXXXXX)
    trap 'umount "$chroot_dir/proc" 2>/dev/null || true; rm -rf "$chroot_dir"' EXIT
    # The machine's own Debian 12 mirror, as apt itself reads its sources
    # (one-line and deb822 files alike), and its proxy when it has one.
    # shellcheck disable=SC2016  # apt's own $(FIELD) placeholders, not the shell's
    mirror=$(apt-get indextargets --format '$(TARGET_OF) $(RELEASE) $(REPO_URI)' |
             awk '$1 == "deb" && $2 == "bookworm" { print $3; exit }')
    if [ -z "$mirror" ]; then
        echo "package.sh: no Debian 12 (bookworm) source in this machine's apt configuration" >&2
        exit 1
    fi
    proxy=''
    sproxy=''
    eval "$(apt-config shell proxy Acquire::http::Proxy sproxy Acquire::https::Proxy)"
    apt_proxy=()
    if [ -n "$proxy" ]; then
        export http_proxy=$proxy
        apt_proxy+=(-o "Acquire::http::Proxy=$proxy")
    fi
    if [ -n "$sproxy" ]; then
        export https_proxy=$sproxy
        apt_proxy+=(-o "Acquire::https::Proxy=$sproxy")
    fi
    echo "package.sh: mirror $mirror${proxy:+, proxy $proxy}${sproxy:+, https proxy $sproxy}"
    debootstrap --variant=minbase bookworm "$chroot_dir" "$mirror"
    cp "$deb" "$chroot_dir/tmp/"
    mount -t proc proc "$chroot_dir/proc"
    chroot "$chroot_dir" apt-get "${apt_proxy[@]}" update -qq
    chroot "$chroot_dir" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_proxy[@]}" install -y -qq "/tmp/$(basename "$deb")"
    chroot "$chroot_dir" telvarin --version
    chroot "$chroot_dir" telvarin-crypt --help >/dev/null
    chroot "$chroot_dir" telvarin-info --help >/dev/null
    chroot "$chroot_dir" sh -c 'test -f /usr/share/applications/telvarin.desktop && grep -q telvarin-encrypted /usr/share/mime/globs2'
    echo "package.sh: installed and ran on a clean Debian 12 root"
fi
