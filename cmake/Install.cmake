# What `cmake --install` puts where, and the Debian package `make package`
# builds from it. Every place is relative to the prefix, so the same rules
# serve a scratch prefix, /usr/local and the package's /usr.
set(MIVOLA_DATA ${PROJECT_SOURCE_DIR}/data)

install(TARGETS mivola mivola-disk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The tool's play times, loaded from here by the installed tool (the same
# place, relative to the tool's folder, is compiled into it).
install(TARGETS mivola-playtime LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/mivola)
# The program's own data folder; the installed program also recognises its
# prefix by it (platform/Instance).
install(FILES ${CMAKE_BINARY_DIR}/demo/demo.dsk DESTINATION ${CMAKE_INSTALL_DATADIR}/mivola)
install(FILES ${MIVOLA_DATA}/mivola.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MIVOLA_DATA}/mivola.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${MIVOLA_DATA}/io.github.mivola.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MIVOLA_DATA}/mivola-disk.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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
set(CPACK_PACKAGE_CONTACT "Mivola developers <mivola@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "maker and player of disk files of up to ten audio tracks")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Mivola bundles up to ten audio files (MP3, MP2, MP1, MIDI, WAV, AIFF, MPEG)\n"
       "into one disk file with a volume title and per-track titles and artists,\n"
       "and plays them. Its windows are in Japanese. mivola-disk does the same\n"
       "from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_STRIP_FILES ON)
# The libraries the binaries link come from dpkg-shlibdeps; what the program
# only loads at run time is named here: the window system's plugin, the
# drawings' reader, the GStreamer elements of every audio format, the MIDI
# soundfont, the fonts and Qt's Japanese button texts, and ALSA's own sink,
# the one autoaudiosink plays through on a machine with no sound server.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gstreamer1.0-alsa, timgm6mb-soundfont, fonts-ipafont-gothic, fonts-dejavu-core, shared-mime-info, hicolor-icon-theme")
# Where the desktop names no icon theme, the icons of file types come from
# Adwaita. On a desktop with a sound server (PulseAudio, or PipeWire's
# PulseAudio service, Debian 12's default) autoaudiosink prefers its sink, so
# the program shares the server rather than asking ALSA for the card.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme, gstreamer1.0-pulseaudio")
include(CPack)
