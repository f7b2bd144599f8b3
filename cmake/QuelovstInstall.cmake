# What `cmake --install` puts where: the programs, the plug-ins in the folders hosts search,
# the desktop entry and its icons, the AppStream metadata, the man pages and the example sounds.
# Icons and man pages are made at build time, from packaging/ and from the tools' own --help.

include(GNUInstallDirs)
include("${CMAKE_CURRENT_LIST_DIR}/QuelovstRelease.cmake")

# Hosts search lib/vst3 and lib/lv2 under /usr and /usr/local, never a multiarch folder,
# so these do not follow CMAKE_INSTALL_LIBDIR.
set(QUELOVST_INSTALL_VST3DIR "lib/vst3" CACHE STRING "Where the VST3 bundle is installed, under the prefix")
set(QUELOVST_INSTALL_LV2DIR "lib/lv2" CACHE STRING "Where the LV2 bundle is installed, under the prefix")
set(QUELOVST_INSTALL_CLAPDIR "lib/clap" CACHE STRING "Where the CLAP plug-in is installed, under the prefix")
foreach(dir QUELOVST_INSTALL_VST3DIR QUELOVST_INSTALL_LV2DIR QUELOVST_INSTALL_CLAPDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the install prefix, not '${${dir}}'")
  endif()
endforeach()

# The instrument finds its factory sounds from its own file through these folders, and nowhere else.
set_property(SOURCE "${CMAKE_SOURCE_DIR}/source/presets/FactoryLibraryPosix.cpp" APPEND PROPERTY COMPILE_DEFINITIONS
  QUELOVST_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}" QUELOVST_INSTALL_DATADIR="${CMAKE_INSTALL_DATADIR}"
  QUELOVST_INSTALL_VST3DIR="${QUELOVST_INSTALL_VST3DIR}" QUELOVST_INSTALL_LV2DIR="${QUELOVST_INSTALL_LV2DIR}"
  QUELOVST_INSTALL_CLAPDIR="${QUELOVST_INSTALL_CLAPDIR}")

# `make install` and CPack install what is built and build nothing else: the package needs neither
# the tests nor the benchmarks (scripts/package.sh builds quelovst-installable).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

find_program(QUELOVST_RSVG_CONVERT rsvg-convert)
find_program(QUELOVST_HELP2MAN help2man)
find_program(QUELOVST_GZIP gzip)
foreach(tool RSVG_CONVERT HELP2MAN GZIP)
  if(NOT QUELOVST_${tool})
    message(FATAL_ERROR "The install files need ${tool}: run scripts/install-deps.sh")
  endif()
endforeach()

set(QUELOVST_APP_ID "org.quelovst.Quelovst")
set(QUELOVST_PACKAGING_SOURCE "${CMAKE_SOURCE_DIR}/packaging")
set(QUELOVST_PACKAGING_BUILD "${CMAKE_BINARY_DIR}/packaging")
set(QUELOVST_ICON_SIZES 16 24 32 48 64 128 256 512)

# Compressed as Debian's policy asks, and without a time stamp, so rebuilds give the same bytes.
function(quelovst_gzip source output)
  get_filename_component(folder "${output}" DIRECTORY)
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${QUELOVST_GZIP}" -9 -n -c "${source}" > "${output}"
    DEPENDS "${source}" VERBATIM)
endfunction()

set(QUELOVST_ICON_FILES)
foreach(size IN LISTS QUELOVST_ICON_SIZES)
  set(png "${QUELOVST_PACKAGING_BUILD}/icons/${size}x${size}/${QUELOVST_APP_ID}.png")
  add_custom_command(OUTPUT "${png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUELOVST_PACKAGING_BUILD}/icons/${size}x${size}"
    COMMAND "${QUELOVST_RSVG_CONVERT}" --width ${size} --height ${size} --output "${png}"
            "${QUELOVST_PACKAGING_SOURCE}/quelovst.svg"
    DEPENDS "${QUELOVST_PACKAGING_SOURCE}/quelovst.svg"
    COMMENT "Drawing the ${size} x ${size} icon" VERBATIM)
  list(APPEND QUELOVST_ICON_FILES "${png}")
endforeach()

configure_file("${QUELOVST_PACKAGING_SOURCE}/${QUELOVST_APP_ID}.metainfo.xml.in"
  "${QUELOVST_PACKAGING_BUILD}/${QUELOVST_APP_ID}.metainfo.xml" @ONLY)
configure_file("${QUELOVST_PACKAGING_SOURCE}/changelog.in" "${QUELOVST_PACKAGING_BUILD}/changelog" @ONLY)
quelovst_gzip("${QUELOVST_PACKAGING_BUILD}/changelog" "${QUELOVST_PACKAGING_BUILD}/changelog.gz")
quelovst_gzip("${QUELOVST_PACKAGING_SOURCE}/quelovst.1" "${QUELOVST_PACKAGING_BUILD}/man/quelovst.1.gz")
# The user's guide: the README, which is the instrument's manual.
quelovst_gzip("${CMAKE_SOURCE_DIR}/README.md" "${QUELOVST_PACKAGING_BUILD}/README.md.gz")

# The tools' man pages are their --help and --version, as help2man reads them.
set(QUELOVST_MAN_PAGES "${QUELOVST_PACKAGING_BUILD}/man/quelovst.1.gz")
foreach(entry "quelovst-render|render the Quelovst instrument to a WAV file without a host"
              "quelovst-snapshot|draw the Quelovst window for a sound into a PNG file")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 tool)
  list(GET entry 1 summary)
  set(page "${QUELOVST_PACKAGING_BUILD}/man/${tool}.1")
  add_custom_command(OUTPUT "${page}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUELOVST_PACKAGING_BUILD}/man"
    COMMAND "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${QUELOVST_RELEASE_EPOCH}"
            "${QUELOVST_HELP2MAN}" --no-info --section 1 --name "${summary}"
            --include "${QUELOVST_PACKAGING_SOURCE}/${tool}.h2m"
            --source "Quelovst ${PROJECT_VERSION}" --output "${page}" "$<TARGET_FILE:${tool}>"
    DEPENDS ${tool} "${QUELOVST_PACKAGING_SOURCE}/${tool}.h2m"
    COMMENT "Writing the man page of ${tool}" VERBATIM)
  quelovst_gzip("${page}" "${page}.gz")
  list(APPEND QUELOVST_MAN_PAGES "${page}.gz")
endforeach()

add_custom_target(quelovst-install-files ALL
  DEPENDS ${QUELOVST_ICON_FILES} ${QUELOVST_MAN_PAGES} "${QUELOVST_PACKAGING_BUILD}/changelog.gz"
          "${QUELOVST_PACKAGING_BUILD}/README.md.gz")
# Everything that is installed, and nothing else.
add_custom_target(quelovst-installable)
add_dependencies(quelovst-installable Quelovst_Standalone Quelovst_VST3 Quelovst_LV2 quelovst-render
  quelovst-snapshot example-bank quelovst-install-files quelovst-vst3-preset-files)
if(TARGET Quelovst_CLAP)
  add_dependencies(quelovst-installable Quelovst_CLAP)
endif()

# The programs.
install(PROGRAMS "$<TARGET_FILE:Quelovst_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME quelovst)
install(TARGETS quelovst-render quelovst-snapshot RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The plug-ins, each bundle as one folder. Their shared objects are loaded, not run.
foreach(format VST3 LV2)
  install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Quelovst_${format},JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION "${QUELOVST_INSTALL_${format}DIR}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
# A CLAP on Linux is one file. It goes into a folder of its own under lib/clap, which hosts search
# recursively: a shared object right in lib/clap would make CPack give the package ldconfig calls.
if(TARGET Quelovst_CLAP)
  install(FILES "$<TARGET_FILE:Quelovst_CLAP>" DESTINATION "${QUELOVST_INSTALL_CLAPDIR}/Quelovst"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

# install(TARGETS) strips what it installs on request, but keeps sections no one reads; the app
# and the plug-ins are installed as files. All are stripped here the same way.
string(CONFIGURE [[
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE quelovst_plugin_objects
      "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@QUELOVST_INSTALL_VST3DIR@/Quelovst.vst3/*.so"
      "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@QUELOVST_INSTALL_LV2DIR@/Quelovst.lv2/*.so"
      "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@QUELOVST_INSTALL_CLAPDIR@/Quelovst/*.clap")
    set(quelovst_bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@")
    foreach(object "${quelovst_bin}/quelovst" "${quelovst_bin}/quelovst-render" "${quelovst_bin}/quelovst-snapshot"
                   ${quelovst_plugin_objects})
      message(STATUS "Stripping: ${object}")
      execute_process(COMMAND "@CMAKE_STRIP@" --strip-unneeded --remove-section=.comment
        --remove-section=.note "${object}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
]] QUELOVST_STRIP_INSTALLED_FILES @ONLY)
install(CODE "${QUELOVST_STRIP_INSTALLED_FILES}")

# The desktop entry, its icons and the AppStream metadata.
install(FILES "${QUELOVST_PACKAGING_SOURCE}/${QUELOVST_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${QUELOVST_PACKAGING_SOURCE}/quelovst.svg"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME "${QUELOVST_APP_ID}.svg")
foreach(size IN LISTS QUELOVST_ICON_SIZES)
  install(FILES "${QUELOVST_PACKAGING_BUILD}/icons/${size}x${size}/${QUELOVST_APP_ID}.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${QUELOVST_PACKAGING_BUILD}/${QUELOVST_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The man pages, the licence and the changelog.
install(FILES ${QUELOVST_MAN_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${QUELOVST_PACKAGING_SOURCE}/copyright" "${QUELOVST_PACKAGING_BUILD}/changelog.gz"
  "${QUELOVST_PACKAGING_BUILD}/README.md.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quelovst")

# The example sounds. The bank's audio is generated at build time (tools/example-bank).
file(GLOB QUELOVST_EXAMPLE_PRESETS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/examples/presets/*.json")
install(FILES ${QUELOVST_EXAMPLE_PRESETS} DESTINATION "${CMAKE_INSTALL_DATADIR}/quelovst/presets")
# The factory sounds as VST3 presets, where VST3 hosts look for them on Linux.
include(cmake/QuelovstVst3Presets.cmake)
install(DIRECTORY "${QUELOVST_VST3_PRESETS_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/vst3/presets")
install(FILES "${CMAKE_SOURCE_DIR}/examples/pcm-bank/pcm_bank.json" ${QUELOVST_EXAMPLE_BANK_FILES}
  DESTINATION "${CMAKE_INSTALL_DATADIR}/quelovst/pcm-bank")
