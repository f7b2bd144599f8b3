# The Windows installer, Quelovst-VERSION-win64-setup.exe, made by NSIS (makensis) from
# packaging/windows/Quelovst.nsi.in: the build stages what it installs, stripped, in
# installer-stage/, and the script lists each file so that the uninstaller removes exactly those.

if(NOT TARGET Quelovst_CLAP)
  message(FATAL_ERROR "The Windows installer carries the CLAP plug-in: configure with QUELOVST_BUILD_CLAP=ON")
endif()
find_program(QUELOVST_MAKENSIS makensis)
if(NOT QUELOVST_MAKENSIS)
  message(FATAL_ERROR "The Windows installer needs makensis: run scripts/install-deps.sh windows")
endif()

set(QUELOVST_INSTALLER_STAGE "${CMAKE_BINARY_DIR}/installer-stage")
set(QUELOVST_INSTALLER_FILE "${CMAKE_BINARY_DIR}/Quelovst-${PROJECT_VERSION}-win64-setup.exe")
file(GLOB QUELOVST_EXAMPLE_PRESETS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/examples/presets/*.json")

# One line per file for the install section and one for the uninstall section.
set(programs Quelovst.exe quelovst-render.exe quelovst-snapshot.exe LICENSE.txt)
set(QUELOVST_INSTALLER_PROGRAM_FILES "")
set(QUELOVST_UNINSTALLER_PROGRAM_FILES "")
foreach(name IN LISTS programs)
  string(APPEND QUELOVST_INSTALLER_PROGRAM_FILES "  File \"\${STAGE}/${name}\"\n")
  string(APPEND QUELOVST_UNINSTALLER_PROGRAM_FILES "  Delete /REBOOTOK \"$INSTDIR\\${name}\"\n")
endforeach()
set(QUELOVST_INSTALLER_PRESET_FILES "")
set(QUELOVST_UNINSTALLER_PRESET_FILES "")
foreach(preset IN LISTS QUELOVST_EXAMPLE_PRESETS)
  get_filename_component(name "${preset}" NAME)
  string(APPEND QUELOVST_INSTALLER_PRESET_FILES "  File \"${preset}\"\n")
  string(APPEND QUELOVST_UNINSTALLER_PRESET_FILES "  Delete /REBOOTOK \"$INSTDIR\\presets\\${name}\"\n")
endforeach()
set(QUELOVST_INSTALLER_BANK_FILES "")
set(QUELOVST_UNINSTALLER_BANK_FILES "")
foreach(sample IN LISTS QUELOVST_EXAMPLE_BANK_FILES ITEMS "${CMAKE_BINARY_DIR}/example-bank/pcm_bank.json")
  get_filename_component(name "${sample}" NAME)
  string(APPEND QUELOVST_INSTALLER_BANK_FILES "  File \"${sample}\"\n")
  string(APPEND QUELOVST_UNINSTALLER_BANK_FILES "  Delete /REBOOTOK \"$INSTDIR\\pcm-bank\\${name}\"\n")
endforeach()
# The factory sounds as VST3 presets, in the folder VST3 hosts look in for every user's presets.
include(cmake/QuelovstVst3Presets.cmake)
set(presets "$APPDATA\\VST3 Presets\\Quelovst\\Quelovst") # APPDATA: ProgramData, for all users
set(QUELOVST_UNINSTALLER_VST3_PRESET_FILES "")
set(categories "")
foreach(name IN LISTS QUELOVST_VST3_PRESET_NAMES)
  string(REPLACE "/" "\\" name "${name}")
  string(APPEND QUELOVST_UNINSTALLER_VST3_PRESET_FILES "  Delete /REBOOTOK \"${presets}\\${name}.vstpreset\"\n")
  get_filename_component(category "${name}" DIRECTORY)
  list(APPEND categories "${category}")
endforeach()
list(REMOVE_DUPLICATES categories)
foreach(category IN LISTS categories)
  string(APPEND QUELOVST_UNINSTALLER_VST3_PRESET_FILES "  RMDir \"${presets}\\${category}\"\n")
endforeach()
string(APPEND QUELOVST_UNINSTALLER_VST3_PRESET_FILES "  RMDir \"${presets}\"
  RMDir \"$APPDATA\\VST3 Presets\\Quelovst\"
  RMDir \"$APPDATA\\VST3 Presets\"")

set(vst3 "$COMMONFILES64\\VST3\\Quelovst.vst3")
set(QUELOVST_UNINSTALLER_VST3_FILES "  Delete /REBOOTOK \"${vst3}\\Contents\\x86_64-win\\Quelovst.vst3\"
  RMDir \"${vst3}\\Contents\\x86_64-win\"
  RMDir \"${vst3}\\Contents\"
  RMDir \"${vst3}\"
  RMDir \"$COMMONFILES64\\VST3\"")
configure_file("${CMAKE_SOURCE_DIR}/packaging/windows/Quelovst.nsi.in" "${CMAKE_BINARY_DIR}/Quelovst.nsi" @ONLY)

set(strip "${CMAKE_STRIP}")
set(vst3_binary "$<GENEX_EVAL:$<TARGET_PROPERTY:Quelovst_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>/Contents/x86_64-win/Quelovst.vst3")
set(stage_vst3 "${QUELOVST_INSTALLER_STAGE}/VST3/Quelovst.vst3/Contents/x86_64-win")
add_custom_command(OUTPUT "${QUELOVST_INSTALLER_FILE}"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${QUELOVST_INSTALLER_STAGE}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${stage_vst3}" "${QUELOVST_INSTALLER_STAGE}/CLAP"
  COMMAND "${strip}" --strip-unneeded -o "${QUELOVST_INSTALLER_STAGE}/Quelovst.exe" "$<TARGET_FILE:Quelovst_Standalone>"
  COMMAND "${strip}" --strip-unneeded -o "${QUELOVST_INSTALLER_STAGE}/quelovst-render.exe" "$<TARGET_FILE:quelovst-render>"
  COMMAND "${strip}" --strip-unneeded -o "${QUELOVST_INSTALLER_STAGE}/quelovst-snapshot.exe"
          "$<TARGET_FILE:quelovst-snapshot>"
  COMMAND "${strip}" --strip-unneeded -o "${stage_vst3}/Quelovst.vst3" "${vst3_binary}"
  COMMAND "${strip}" --strip-unneeded -o "${QUELOVST_INSTALLER_STAGE}/CLAP/Quelovst.clap" "$<TARGET_FILE:Quelovst_CLAP>"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/LICENSE" "${QUELOVST_INSTALLER_STAGE}/LICENSE.txt"
  COMMAND "${CMAKE_COMMAND}" -E copy_directory "${QUELOVST_VST3_PRESETS_DIR}" "${QUELOVST_INSTALLER_STAGE}/VST3 Presets"
  COMMAND "${QUELOVST_MAKENSIS}" -V2 -NOCD "${CMAKE_BINARY_DIR}/Quelovst.nsi"
  DEPENDS Quelovst_Standalone Quelovst_VST3 Quelovst_CLAP quelovst-render quelovst-snapshot example-bank
          quelovst-vst3-preset-files "${QUELOVST_VST3_PRESETS_DIR}.stamp"
          "${CMAKE_BINARY_DIR}/Quelovst.nsi" ${QUELOVST_EXAMPLE_PRESETS} "${CMAKE_SOURCE_DIR}/LICENSE"
  COMMENT "Making the installer ${QUELOVST_INSTALLER_FILE}" VERBATIM)
add_custom_target(quelovst-installer ALL DEPENDS "${QUELOVST_INSTALLER_FILE}")
# Everything that is installed, and nothing else.
add_custom_target(quelovst-installable DEPENDS quelovst-installer)
