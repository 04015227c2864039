# `make install` (cmake --install BUILD --prefix PREFIX): the application folder PREFIX/lib/orbela
# (the executable, the marker that lets updates replace the folder, and the icons), and around it
# what the desktop needs, pointing into the folder: the launcher PREFIX/bin/orbela, the desktop entry
# (which registers the "orbela:" URL scheme), the icons of the icon theme and the AppStream metadata.
# An update replaces exactly the application folder; nothing outside it names a version.
include(GNUInstallDirs)

set(ORBELA_APP_FOLDER "lib/orbela" CACHE STRING "The application folder, relative to the installation prefix")

# The entry names the executable by its installed path, which is known only when installing
# (`--prefix` may differ from the configured prefix): it is written then.
set(ORBELA_INSTALLED_BINARY "@ORBELA_INSTALLED_BINARY@")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/packaging/orbela.desktop.in"
               "${ORBELA_HOST_GEN}/packaging/orbela.desktop.template" @ONLY)
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/packaging/orbela.metainfo.xml.in"
               "${ORBELA_HOST_GEN}/packaging/${ORBELA_BUNDLE_ID}.metainfo.xml" @ONLY)
file(WRITE "${ORBELA_HOST_GEN}/packaging/app-folder-marker" "${ORBELA_BUNDLE_ID}\n")

# ---- The application folder -----------------------------------------------------------------------
install(TARGETS orbela RUNTIME DESTINATION "${ORBELA_APP_FOLDER}")
install(FILES "${ORBELA_HOST_GEN}/packaging/app-folder-marker" DESTINATION "${ORBELA_APP_FOLDER}"
        RENAME .orbela-app-folder)
foreach(_size 32 128 256)
  install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/orbela-${_size}.png"
          DESTINATION "${ORBELA_APP_FOLDER}/icons")
endforeach()
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/orbela.svg" DESTINATION "${ORBELA_APP_FOLDER}/icons")

# ---- Around it, pointing into it ------------------------------------------------------------------------
install(CODE "set(_orbela_template \"${ORBELA_HOST_GEN}/packaging/orbela.desktop.template\")
  set(_orbela_entry \"${ORBELA_BUNDLE_ID}.desktop\")
  set(_orbela_bindir \"${CMAKE_INSTALL_BINDIR}\")
  set(_orbela_datadir \"${CMAKE_INSTALL_DATADIR}\")
  set(_orbela_folder \"${ORBELA_APP_FOLDER}\")")
install(CODE [[
  set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  # A relative link from `link` (below the prefix) to `target` (below the prefix).
  function(_orbela_link target link)
    get_filename_component(_from "${CMAKE_INSTALL_PREFIX}/${link}" DIRECTORY)
    file(RELATIVE_PATH _relative "${_from}" "${CMAKE_INSTALL_PREFIX}/${target}")
    get_filename_component(_dir "${_root}/${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${_dir}")
    file(REMOVE "${_root}/${link}")
    message(STATUS "Installing: ${_root}/${link} -> ${_relative}")
    file(CREATE_LINK "${_relative}" "${_root}/${link}" SYMBOLIC)
  endfunction()

  _orbela_link("${_orbela_folder}/orbela" "${_orbela_bindir}/orbela")
  foreach(_size 32 128 256)
    _orbela_link("${_orbela_folder}/icons/orbela-${_size}.png"
                 "${_orbela_datadir}/icons/hicolor/${_size}x${_size}/apps/orbela.png")
  endforeach()
  _orbela_link("${_orbela_folder}/icons/orbela.svg" "${_orbela_datadir}/icons/hicolor/scalable/apps/orbela.svg")

  set(ORBELA_INSTALLED_BINARY "${CMAKE_INSTALL_PREFIX}/${_orbela_folder}/orbela")
  set(_dir "${_root}/${_orbela_datadir}/applications")
  message(STATUS "Installing: ${_dir}/${_orbela_entry}")
  configure_file("${_orbela_template}" "${_dir}/${_orbela_entry}" @ONLY)
]])
install(FILES "${ORBELA_HOST_GEN}/packaging/${ORBELA_BUNDLE_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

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
