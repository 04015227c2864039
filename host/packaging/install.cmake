# `make install` (cmake --install BUILD --prefix PREFIX): the executable, its desktop entry (which
# registers the "orbela:" URL scheme), icons and AppStream metadata.
include(GNUInstallDirs)

# The entry names the executable by its installed path, which is known only when installing
# (`--prefix` may differ from the configured prefix): it is written then.
set(ORBELA_INSTALLED_BINARY "@ORBELA_INSTALLED_BINARY@")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/packaging/orbela.desktop.in"
               "${ORBELA_HOST_GEN}/packaging/orbela.desktop.template" @ONLY)
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/packaging/orbela.metainfo.xml.in"
               "${ORBELA_HOST_GEN}/packaging/${ORBELA_BUNDLE_ID}.metainfo.xml" @ONLY)

install(TARGETS orbela RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(CODE "set(_orbela_template \"${ORBELA_HOST_GEN}/packaging/orbela.desktop.template\")
  set(_orbela_entry \"${ORBELA_BUNDLE_ID}.desktop\")
  set(_orbela_bindir \"${CMAKE_INSTALL_BINDIR}\")
  set(_orbela_datadir \"${CMAKE_INSTALL_DATADIR}\")")
install(CODE [[
  if(IS_ABSOLUTE "${_orbela_bindir}")
    set(ORBELA_INSTALLED_BINARY "${_orbela_bindir}/orbela")
  else()
    set(ORBELA_INSTALLED_BINARY "${CMAKE_INSTALL_PREFIX}/${_orbela_bindir}/orbela")
  endif()
  set(_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${_orbela_datadir}/applications")
  message(STATUS "Installing: ${_dir}/${_orbela_entry}")
  configure_file("${_orbela_template}" "${_dir}/${_orbela_entry}" @ONLY)
]])
install(FILES "${ORBELA_HOST_GEN}/packaging/${ORBELA_BUNDLE_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
foreach(_size 32 128 256)
  install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/orbela-${_size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps" RENAME orbela.png)
endforeach()
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/orbela.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# Refresh the desktop's caches when the tools are there (skipped for staged installs).
install(CODE [[
  if(NOT DEFINED ENV{DESTDIR} OR "$ENV{DESTDIR}" STREQUAL "")
    set(_share "${CMAKE_INSTALL_PREFIX}/${_orbela_datadir}")
    find_program(_update_desktop_database update-desktop-database)
    if(_update_desktop_database)
      execute_process(COMMAND "${_update_desktop_database}" -q "${_share}/applications")
    endif()
    find_program(_update_icon_cache gtk-update-icon-cache)
    if(_update_icon_cache AND EXISTS "${_share}/icons/hicolor/index.theme")
      execute_process(COMMAND "${_update_icon_cache}" -q -t -f "${_share}/icons/hicolor")
    endif()
  endif()
]])

add_test(NAME host_install
         COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/packaging/install_test.sh" "${CMAKE_BINARY_DIR}" "${ORBELA_BUNDLE_ID}")
