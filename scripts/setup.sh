#!/usr/bin/env bash
# Installs the Debian 12 packages VarnEdit needs (with sudo when not root)
# and builds the editor and its tests into build/. With --packages-only it
# installs and builds nothing.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  cmake g++ make qtbase5-dev   # build
  qtbase5-private-dev          # Qt's private headers: a document's text read without a copy, for the save
  pkg-config libuchardet-dev   # a second opinion on a file's encoding
  libmd4c-dev libmd4c-html0-dev # Markdown to HTML, for the run command's preview
  file                         # names the encoding of opened files
  xdg-utils                    # xdg-open: the run command opens HTML files with it
  gcc-12-locales               # gcc in Chinese, for the test of translated error links
  python-is-python3            # the run command: "python" for Python files
  default-jdk-headless         # the run command: javac and java
  xvfb xauth                   # a virtual display where there is none
  xdotool                      # types into the editor in the end-to-end test
  fonts-noto-cjk               # a font with Chinese, for the menus and status texts
  adwaita-icon-theme libqt5svg5 # tool-bar icons where the desktop has no icon theme
  fonts-dejavu-core            # some font for the text to be laid out in
  fonts-dejavu-extra           # its bold and italic faces, for the font tests
  fonts-noto-mono              # a fixed-width face that fontconfig does not mark as one, for the font tests
  poppler-utils                # pdftotext, for the printing tests
  desktop-file-utils appstream # check the menu entry and the AppStream file
  dpkg-dev                     # dpkg-shlibdeps, for cpack -G DEB
  libpython3.11-testsuite      # encoded files with UTF-8 twins, for the encoding tests
  vim-runtime                  # the same: vim's tutor in many encodings
  acl                          # setfacl/getfacl: the test that a save keeps a file's ACL
  lintian                      # checks the Debian package in the tests
  librsvg2-bin                 # rsvg-convert renders the icon sizes
  libfontconfig-dev            # the Chinese face for printing
  zlib1g-dev                   # CRC-32 of the recovery journals' records
  qttranslations5-l10n         # Qt's own dialogs and buttons in Chinese
  libkf5syntaxhighlighting-dev # colouring for every language but C and C++
  clangd                       # language server: C and C++ errors as you type, completion, definitions
  python3-pylsp                # language server: the same for Python (with pyflakes)
)
. "$repo/scripts/packages.sh"
install_missing "${packages[@]}"
[ "${1:-}" = --packages-only ] && exit 0

cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$repo/build" -j"$(nproc)"
