# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package "quorvel" of both programs (`cpack` in the build folder). Library
# dependencies come from dpkg-shlibdeps; the rest are what Qt loads at run time and what the
# Chinese interface needs to show.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Belmora Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVEL_DEBIAN_REVISION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut, split and join MP3 files without re-encoding")
# The extended description (CPack puts the summary above it); lines of at most 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvel opens one MP3 file, draws its waveform and saves the pieces
between cut points, placed by hand or taken from CUE sheets, label
files or silence detection. Tamsor cuts a time range out of files,
splits them by size or length and merges them.
.
Both programs copy the source's frames unchanged; exact pieces carry
a header of their own so that gapless players play exactly the
source's samples, and joins give the source back.
.
The interface is in Simplified Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Belmora Software <quorvel@belmora.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins or data, so dpkg-shlibdeps cannot see them: the X11/Wayland platform plugins,
# Qt's Chinese button texts and a CJK font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libtag1v5, qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
include(CPack)
