# orvix_vst3_bundle(target NAME "<Name>" SOURCES ... [DEPS ...] [RESOURCES ...] [EDITOR_RESOURCES] [MANUAL]
#                   [NO_INSTALL])
# Builds a Linux VST3 bundle:
#   <build>/vst3/<Name>.vst3/Contents/x86_64-linux/<Name>.so
#   <build>/vst3/<Name>.vst3/Contents/Resources/<resources>
# EDITOR_RESOURCES adds the editors' fonts and bitmaps (cmake/EditorResources.cmake),
# MANUAL the product's manual page (cmake/ProductManual.cmake).
# The module exports only the VST3 entry points; `cmake --install` copies the
# bundle to $HOME/.vst3 unless NO_INSTALL is given (test bundles).
# The bundle folder is the target property ORVIX_BUNDLE_DIR.
function(orvix_vst3_bundle target)
  cmake_parse_arguments(ARG "NO_INSTALL;EDITOR_RESOURCES;MANUAL" "NAME" "SOURCES;DEPS;RESOURCES" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_SOURCES)
    message(FATAL_ERROR "orvix_vst3_bundle(${target}) needs NAME and SOURCES")
  endif()
  set(bundle ${CMAKE_BINARY_DIR}/vst3/${ARG_NAME}.vst3)
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(WRITE ${exports}
    "{\n  global: GetPluginFactory; ModuleEntry; ModuleExit; bundleEntry; bundleExit;\n  local: *;\n};\n")

  add_library(${target} MODULE ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/Platform/vst3/ModuleEntry.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ORVIX_WARNINGS} -fvisibility=hidden -fvisibility-inlines-hidden)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} OrvixVst3 Threads::Threads)
  target_link_options(${target} PRIVATE -Wl,--version-script=${exports})
  if(NOT ORVIX_SANITIZE AND NOT ORVIX_TSAN AND NOT ORVIX_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  else()
    # Hosts' interface objects carry their own type information.
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${ARG_NAME}" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${bundle}/Contents/x86_64-linux
    LINK_DEPENDS ${exports}
    ORVIX_BUNDLE_DIR ${bundle})

  if(ARG_EDITOR_RESOURCES)
    list(APPEND ARG_RESOURCES ${ORVIX_EDITOR_RESOURCES})
    add_dependencies(${target} orvix_editor_resources)
  endif()
  if(ARG_MANUAL)
    orvix_product_manual(${target} "${ARG_NAME}" manualResources)
    list(APPEND ARG_RESOURCES ${manualResources})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle}/Contents/Resources)
  foreach(resource IN LISTS ARG_RESOURCES)
    get_filename_component(resource ${resource} ABSOLUTE)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${resource} ${bundle}/Contents/Resources/)
  endforeach()

  if(NOT ARG_NO_INSTALL)
    # $HOME at install time, whatever the install prefix.
    install(CODE "file(INSTALL DESTINATION \"\$ENV{DESTDIR}\$ENV{HOME}/.vst3\" TYPE DIRECTORY FILES \"${bundle}\" USE_SOURCE_PERMISSIONS)")
  endif()
endfunction()
