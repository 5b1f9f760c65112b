# The editors' fonts and bitmaps as bundle resources. Fonts: Open Sans from Debian's
# fonts-open-sans, Montserrat Bold fetched by scripts/fetch-fonts.sh (run by
# scripts/deps.sh; run here too when its cache is missing), and DejaVu Sans
# Bold from Debian's fonts-dejavu-core, which draws the characters the other
# two lack (symbols in scale names). All are copied into <build>/resources
# under their resource names, with the Montserrat and DejaVu licences beside
# them. No font file is part of the source tree.
set(ORVIX_RESOURCE_DIR ${CMAKE_BINARY_DIR}/resources)
set(ORVIX_OPEN_SANS_SOURCE /usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf)
set(ORVIX_DEJAVU_SOURCE /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(ORVIX_DEJAVU_LICENCE /usr/share/doc/fonts-dejavu-core/copyright)
set(ORVIX_MONTSERRAT_CACHE ${PROJECT_SOURCE_DIR}/.cache/fonts/montserrat-0.4.2)
if(NOT EXISTS ${ORVIX_MONTSERRAT_CACHE}/Montserrat-Bold.ttf)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fetch-fonts.sh RESULT_VARIABLE fetch_result)
endif()
foreach(font IN ITEMS ${ORVIX_OPEN_SANS_SOURCE} ${ORVIX_MONTSERRAT_CACHE}/Montserrat-Bold.ttf ${ORVIX_DEJAVU_SOURCE}
                      ${ORVIX_DEJAVU_LICENCE})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Font ${font} is missing: run scripts/deps.sh")
  endif()
endforeach()
configure_file(${ORVIX_OPEN_SANS_SOURCE} ${ORVIX_RESOURCE_DIR}/OpenSans-Regular.TTF COPYONLY)
configure_file(${ORVIX_MONTSERRAT_CACHE}/Montserrat-Bold.ttf ${ORVIX_RESOURCE_DIR}/Montserrat-Bold.TTF COPYONLY)
configure_file(${ORVIX_MONTSERRAT_CACHE}/OFL.txt ${ORVIX_RESOURCE_DIR}/Montserrat-Bold-OFL.txt COPYONLY)
configure_file(${ORVIX_DEJAVU_SOURCE} ${ORVIX_RESOURCE_DIR}/DejaVuSans-Bold.TTF COPYONLY)
configure_file(${ORVIX_DEJAVU_LICENCE} ${ORVIX_RESOURCE_DIR}/DejaVuSans-Bold-LICENCE.txt COPYONLY)
set(ORVIX_FONT_RESOURCES
  ${ORVIX_RESOURCE_DIR}/OpenSans-Regular.TTF
  ${ORVIX_RESOURCE_DIR}/Montserrat-Bold.TTF
  ${ORVIX_RESOURCE_DIR}/Montserrat-Bold-OFL.txt
  ${ORVIX_RESOURCE_DIR}/DejaVuSans-Bold.TTF
  ${ORVIX_RESOURCE_DIR}/DejaVuSans-Bold-LICENCE.txt)
# The bitmaps (pixel-font strip 101, logo 910 and 911) are drawn from the
# fonts at build time by tools/bundle-bitmaps (target orvix_editor_resources).
set(ORVIX_BITMAP_RESOURCES
  ${ORVIX_RESOURCE_DIR}/bmp00101.png
  ${ORVIX_RESOURCE_DIR}/bmp00910.png
  ${ORVIX_RESOURCE_DIR}/bmp00911.png)
set(ORVIX_EDITOR_RESOURCES ${ORVIX_FONT_RESOURCES} ${ORVIX_BITMAP_RESOURCES})
