# How the program is installed on a Linux desktop, and the Debian package
# `cpack -G DEB` makes in the build folder. Included by the top-level
# CMakeLists.txt, so paths are those of the top-level folders.
include(GNUInstallDirs)

# The tools that make the compressed documents and the icon theme's
# pictures at build time.
find_program(ZAKHOD_GZIP gzip)
if(NOT ZAKHOD_GZIP)
    message(FATAL_ERROR "gzip is missing: it compresses the manual page and the changelog (install gzip)")
endif()
find_program(ZAKHOD_CONVERT convert)
if(NOT ZAKHOD_CONVERT)
    message(FATAL_ERROR "convert is missing: it makes the icon theme's pictures from pictures/globe.ico "
                        "(install imagemagick)")
endif()

# A joke program is a game to Debian: the executable goes to games/ and
# its manual page to section 6.
install(TARGETS zakhod RUNTIME DESTINATION games)
install(FILES packaging/linux/zakhod.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/linux/zakhod.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME ru.laboratoriya_prikolov.zakhod.metainfo.xml)
# The executable carries the font faces, so the copyright file covers
# them beside the program, with their licences.
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian has the changelog and manual pages compressed with gzip -9n: no
# file name or time in the header, so the same sources give the same files.
set(compressed_docs)
foreach(doc IN ITEMS "packaging/changelog|${CMAKE_INSTALL_DOCDIR}" "packaging/linux/zakhod.6|${CMAKE_INSTALL_MANDIR}/man6")
    string(REPLACE "|" ";" doc "${doc}")
    list(GET doc 0 source)
    list(GET doc 1 destination)
    get_filename_component(name ${source} NAME)
    set(gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${source} packaging/${name}
        COMMAND ${ZAKHOD_GZIP} -9nf packaging/${name}
        DEPENDS ${source})
    list(APPEND compressed_docs ${gz})
    install(FILES ${gz} DESTINATION ${destination})
endforeach()
add_custom_target(zakhod_docs ALL DEPENDS ${compressed_docs})
# The icon theme gets every picture of the window icon at its own size;
# the icon is drawn in code, so there is no scalable form. The index is
# the picture's place in globe.ico (the install test checks the sizes).
set(icon_pngs)
foreach(icon IN ITEMS "0;32" "1;16")
    list(GET icon 0 index)
    list(GET icon 1 size)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/zakhod.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory icons/${size}x${size}
        COMMAND ${ZAKHOD_CONVERT} ${CMAKE_CURRENT_SOURCE_DIR}/pictures/globe.ico[${index}] ${png}
        DEPENDS pictures/globe.ico)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(zakhod_png ALL DEPENDS ${icon_pngs})

# `cpack -G DEB` in the build folder makes the Debian package.
set(CPACK_PACKAGE_NAME zakhod)
set(CPACK_PACKAGE_VENDOR "Лаборатория приколов")
set(CPACK_PACKAGE_CONTACT "Лаборатория приколов <zakhod@example.org>")
# Debian's package descriptions are in English.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "joke program posing as a dial-up client")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Zakhod shows a window that looks like a client dialling an internet"
    "provider over a telephone line, with a network list, login and site"
    "fields, option boxes and buttons. It dials nothing, and reads and writes"
    "nothing: every attempt to go online is answered with invented faults, a"
    "mock reinstall of the operating system whose progress bars never move,"
    "and an error window that claims the program cannot be closed. Its"
    "context menu leads to the punch lines."
    ""
    "The user interface is in Russian.")
# All four parts, as in the version record and the AppStream release.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The run-time dependencies are worked out from the libraries the
# executable links. The X11 platform plug-in comes with libqt6gui6; the
# Wayland one is a separate package, without which Qt falls back to X11.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libjpeg is loaded when a window first shows a JPEG picture rather than
# linked (shell/pictures/JpegLibrary.cpp), so dpkg-shlibdeps does not see it: the
# package that holds it is named here.
if(ZAKHOD_JPEG_SONAME)
    file(REAL_PATH "${JPEG_LIBRARY}" jpeg_file)
    execute_process(COMMAND dpkg-query -S "${jpeg_file}" OUTPUT_VARIABLE jpeg_owner RESULT_VARIABLE jpeg_query
                    ERROR_QUIET)
    if(jpeg_query EQUAL 0 AND jpeg_owner MATCHES "^([^:, ]+)")
        set(CPACK_DEBIAN_PACKAGE_DEPENDS ${CMAKE_MATCH_1})
    endif()
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_STRIP_FILES ON)
include(CPack)
