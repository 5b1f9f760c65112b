# orvix_product_manual(target "<Name>" resourcesVar)
# The product's manual for its bundle: the README's user guide rendered at
# build time by cmark (Debian's "cmark", which scripts/deps.sh installs) as
# <build>/resources/<Name>_Manual.html (every character of the name but
# letters and digits made '_'), with the README's pictures. resourcesVar
# receives the files for the bundle's resources; target waits for the page.
find_program(ORVIX_CMARK cmark)
function(orvix_product_manual target name resourcesVar)
  if(NOT ORVIX_CMARK)
    message(FATAL_ERROR "cmark is missing: run scripts/deps.sh")
  endif()
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" stem "${name}")
  set(page ${ORVIX_RESOURCE_DIR}/${stem}_Manual.html)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md -DPAGE=${page} -DTITLE=${name}
            -DCMARK=${ORVIX_CMARK} -P ${PROJECT_SOURCE_DIR}/cmake/RenderManual.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/RenderManual.cmake
    COMMENT "Rendering the manual of ${name}" VERBATIM)
  add_custom_target(${target}Manual DEPENDS ${page})
  add_dependencies(${target} ${target}Manual)
  set(${resourcesVar} ${page} ${PROJECT_SOURCE_DIR}/docs/master-editor.png ${PROJECT_SOURCE_DIR}/docs/client-editor.png
      PARENT_SCOPE)
endfunction()
