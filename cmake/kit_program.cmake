# The resources every Windows program we ship carries: an application manifest (RT_MANIFEST 1)
# and the version information, both from one template, with the version of project().
#   kit_program_resources(<target> FILE <name.exe> LEVEL asInvoker|highestAvailable
#                         DESCRIPTION <text> DESCRIPTION_JA <text> [COMMON_CONTROLS])
# COMMON_CONTROLS asks for version 6 of the common controls and keeps the program DPI-unaware.
set(KIT_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KIT_PRODUCT_NAME "Update kit")
set(KIT_PRODUCT_NAME_JA "アップデートキット")

function(kit_program_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(P "COMMON_CONTROLS" "FILE;LEVEL;DESCRIPTION;DESCRIPTION_JA" "" ${ARGN})
  set(KIT_PROGRAM_NAME ${target})
  set(KIT_PROGRAM_FILE ${P_FILE})
  set(KIT_PROGRAM_LEVEL ${P_LEVEL})
  set(KIT_PROGRAM_DESCRIPTION ${P_DESCRIPTION})
  set(KIT_PROGRAM_DESCRIPTION_JA ${P_DESCRIPTION_JA})
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(KIT_MANIFEST_ARCH amd64)
  else()
    set(KIT_MANIFEST_ARCH x86)
  endif()
  set(KIT_MANIFEST_EXTRA "")
  if(P_COMMON_CONTROLS)
    string(CONCAT KIT_MANIFEST_EXTRA
      "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
      "    <windowsSettings>\n"
      "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">false</dpiAware>\n"
      "    </windowsSettings>\n"
      "  </application>\n"
      "  <dependency>\n"
      "    <dependentAssembly>\n"
      "      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"\n"
      "                        processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\n"
      "    </dependentAssembly>\n"
      "  </dependency>\n")
  endif()
  set(KIT_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${KIT_CMAKE_DIR}/program.manifest.in ${KIT_MANIFEST_FILE} @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_program.rc)
  configure_file(${KIT_CMAKE_DIR}/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${KIT_MANIFEST_FILE})
  target_sources(${target} PRIVATE ${rc})
endfunction()

# Marks a program to be run from the swap file when started from removable media or the
# network (the linker has no switch for these two header bits).
function(kit_run_from_swap target)
  if(WIN32)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND Python3::Interpreter ${KIT_CMAKE_DIR}/pe_run_from_swap.py $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
