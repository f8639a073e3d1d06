# What `cmake --install` puts where, and the Debian package `make package`
# builds from it. Every place is relative to the prefix, so the same rules
# serve a scratch prefix, /usr/local and the package's /usr.
set(MIVOLA_DATA ${PROJECT_SOURCE_DIR}/data)
set(MIVOLA_DOC ${CMAKE_BINARY_DIR}/doc)

# The licence: LICENSE holds its text and the copyright line; here is its
# SPDX identifier, which the metainfo states, and the short name Debian's
# copyright format knows it by.
set(MIVOLA_LICENSE MIT)
set(MIVOLA_LICENSE_DEBIAN Expat)
# Who answers for the package: its Maintainer field and the changelog's
# signature.
set(MIVOLA_MAINTAINER "Mivola developers <mivola@users.noreply.github.com>"
    CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")

# The copyright file in Debian's machine-readable format, its holder and
# licence text taken from LICENSE (the text below the copyright line,
# indented one blank, a blank line written as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the licence's text")
endif()
set(MIVOLA_COPYRIGHT "${CMAKE_MATCH_1}")
set(licence "${CMAKE_MATCH_2}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(MIVOLA_LICENSE_TEXT " ${licence}")
configure_file(${MIVOLA_DATA}/copyright.in ${MIVOLA_DOC}/copyright @ONLY)
configure_file(${MIVOLA_DATA}/io.github.mivola.metainfo.xml.in ${MIVOLA_DOC}/io.github.mivola.metainfo.xml @ONLY)

# The changelog is signed on the release day, in the form Debian's
# changelogs take (RFC 5322, in English whatever the build's locale).
execute_process(COMMAND env LC_ALL=C TZ=UTC date -R -d "${MIVOLA_RELEASE_DATE}"
                OUTPUT_VARIABLE MIVOLA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${MIVOLA_DATA}/changelog.in ${MIVOLA_DOC}/changelog @ONLY)

# CPack writes ldconfig into the package's scripts for any shared object in
# /usr/lib or a folder right below it: for the play-time module when the
# library folder is plain lib/ (not lib/<architecture>/), and only then is
# the override of that in force.
if(CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(MIVOLA_IF_LDCONFIG "")
else()
  set(MIVOLA_IF_LDCONFIG "# (not needed: the module is not right below /usr/lib) ")
endif()
configure_file(${MIVOLA_DATA}/mivola.lintian-overrides.in ${MIVOLA_DOC}/lintian-overrides @ONLY)

# Manual pages and the changelog go compressed, as man and Debian's
# documentation expect them; -n leaves the name and time out, so the same
# source gives the same bytes.
set(compressed)
foreach(f ${MIVOLA_DATA}/mivola.1 ${MIVOLA_DATA}/mivola-disk.1 ${MIVOLA_DOC}/changelog)
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${MIVOLA_DOC}/${name}.gz
                     COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${f} ${MIVOLA_DOC}/${name}.gz
                     DEPENDS ${f} VERBATIM)
  list(APPEND compressed ${MIVOLA_DOC}/${name}.gz)
endforeach()
add_custom_target(mivola-docs ALL DEPENDS ${compressed})

install(TARGETS mivola mivola-disk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The tool's play times, loaded from here by the installed tool (the same
# place, relative to the tool's folder, is compiled into it).
install(TARGETS mivola-playtime LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/mivola)
# The program's own data folder; the installed program also recognises its
# prefix by it (platform/Instance).
install(FILES ${CMAKE_BINARY_DIR}/demo/demo.dsk DESTINATION ${CMAKE_INSTALL_DATADIR}/mivola)
install(FILES ${MIVOLA_DATA}/mivola.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MIVOLA_DATA}/mivola.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${MIVOLA_DOC}/io.github.mivola.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MIVOLA_DOC}/mivola.1.gz ${MIVOLA_DOC}/mivola-disk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Mivola is its own upstream, so its one changelog is the package's
# changelog.gz, as for a Debian-native package.
install(FILES ${MIVOLA_DOC}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mivola)
install(FILES ${MIVOLA_DOC}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mivola)
# What lintian says of the package and is so on purpose, with the reasons.
install(FILES ${MIVOLA_DOC}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME mivola)
# Where bash-completion looks for a command's completion when it is first
# completed, under the command's own name.
install(FILES ${MIVOLA_DATA}/mivola-disk.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME mivola-disk)
install(DIRECTORY ${MIVOLA_DATA}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${MIVOLA_DATA}/icons/mivola.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${MIVOLA_DATA}/icons/application-x-mivola-disk.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mivola)
set(CPACK_PACKAGE_VENDOR "Mivola")
set(CPACK_PACKAGE_CONTACT "${MIVOLA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "maker and player of disk files of up to ten audio tracks")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Mivola bundles up to ten audio files (MP3, MP2, MP1, MIDI, WAV, AIFF, MPEG)\n"
       "into one disk file with a volume title and per-track titles and artists,\n"
       "and plays them. Its windows are in Japanese. mivola-disk does the same\n"
       "from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_STRIP_FILES ON)
# The libraries the binaries link come from dpkg-shlibdeps; what the program
# only loads at run time is named here: the window system's plugin, the
# drawings' reader, the GStreamer elements of every audio format (FluidSynth's
# among them, for MIDI), the fonts and Qt's Japanese button texts, and ALSA's own sink,
# the one autoaudiosink plays through on a machine with no sound server.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gstreamer1.0-alsa, fonts-ipafont-gothic, fonts-dejavu-core, shared-mime-info, hicolor-icon-theme")
# Where the desktop names no icon theme, the icons of file types come from
# Adwaita. On a desktop with a sound server (PulseAudio, or PipeWire's
# PulseAudio service, Debian 12's default) autoaudiosink prefers its sink, so
# the program shares the server rather than asking ALSA for the card.
# MIDI tracks sound through a General MIDI soundfont: the small TimGM6mb, or
# FluidR3 where that is installed instead. Without one only MIDI is silent,
# so the program does not depend on one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "adwaita-icon-theme, gstreamer1.0-pulseaudio, timgm6mb-soundfont | fluid-soundfont-gm")
# Japanese is typed through an input method, which reaches Qt 6 programs
# through its Qt 6 front end (IBus's comes with Qt itself).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-frontend-qt6 | ibus")
include(CPack)
