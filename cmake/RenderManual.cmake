# cmake -DREADME=<README.md> -DPAGE=<out.html> -DTITLE=<product> -DCMARK=<cmark> -P RenderManual.cmake
# Renders the README's user guide as one HTML page: its introduction and the
# sections from "Using it" up to "Layout" (building and testing the source
# and its folder layout are no part of a user's manual). The README's
# pictures lie beside the page in the bundle's resources.
file(READ ${README} readme)
string(FIND "${readme}" "\n## Commands\n" commands)
string(FIND "${readme}" "\n## Using it\n" using)
string(FIND "${readme}" "\n## Layout\n" layout)
if(commands LESS 0 OR using LESS commands OR layout LESS using)
  message(FATAL_ERROR "${README}: the sections \"Commands\", \"Using it\" and \"Layout\" are needed, in that order")
endif()
string(SUBSTRING "${readme}" 0 ${commands} introduction)
math(EXPR guideLength "${layout} - ${using}")
string(SUBSTRING "${readme}" ${using} ${guideLength} guide)
string(REPLACE "](docs/" "](" guide "${guide}")
set(markdown ${PAGE}.md)
file(WRITE ${markdown} "${introduction}\n${guide}")
execute_process(COMMAND ${CMARK} --to html ${markdown} OUTPUT_VARIABLE body RESULT_VARIABLE failed)
file(REMOVE ${markdown})
if(failed)
  message(FATAL_ERROR "cmark could not render ${README}")
endif()
file(WRITE ${PAGE} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>${TITLE}: manual</title>
<style>
body { max-width: 52em; margin: 2em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.5; }
img { max-width: 100%; }
pre { padding: 0.5em; overflow-x: auto; background: #f4f4f4; }
code { background: #f4f4f4; }
table { border-collapse: collapse; }
td, th { border: 1px solid #ccc; padding: 0.2em 0.5em; }
</style>
</head>
<body>
${body}</body>
</html>
")
