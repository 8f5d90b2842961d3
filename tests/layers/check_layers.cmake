# Fails when an include breaks the layering: app -> features -> core.
#   - nothing under src/core includes features/ or app/;
#   - nothing under src/features includes app/;
#   - no source of the Widgets-free core library includes a Qt Widgets header (<QWidget>,
#     <QtWidgets/QWidget>, <QtWidgets> ...).
# Run as: cmake -DSRC_DIR=... -DCORE_SOURCES_FILE=... -DWIDGETS_INCLUDE_DIRS=... -P check_layers.cmake

set(problems "")

function(scan files pattern what)
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "${pattern}")
        file(RELATIVE_PATH shown "${SRC_DIR}/.." "${file}")
        set(problems "${problems}\n  ${shown}: ${line}  (${what})")
      endif()
    endforeach()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE core_files "${SRC_DIR}/core/*.h" "${SRC_DIR}/core/*.cpp")
scan("${core_files}" "#[ \t]*include[ \t]*[\"<](features|app)/" "core reaches up")

file(GLOB_RECURSE feature_files "${SRC_DIR}/features/*.h" "${SRC_DIR}/features/*.cpp")
scan("${feature_files}" "#[ \t]*include[ \t]*[\"<]app/" "a feature reaches into the composition root")

# Every public header name of the Widgets module, in both spellings.
set(widget_names "QtWidgets")
foreach(dir ${WIDGETS_INCLUDE_DIRS})
  file(GLOB headers RELATIVE "${dir}" "${dir}/Q*")
  foreach(header ${headers})
    if(NOT IS_DIRECTORY "${dir}/${header}" AND NOT header MATCHES "\\.")
      list(APPEND widget_names "${header}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES widget_names)
list(LENGTH widget_names count)
if(count LESS 50)
  message(FATAL_ERROR "found only ${count} Qt Widgets headers under '${WIDGETS_INCLUDE_DIRS}'")
endif()
string(REPLACE ";" "|" alternatives "${widget_names}")

file(STRINGS "${CORE_SOURCES_FILE}" core_sources)
scan("${core_sources}" "#[ \t]*include[ \t]*<(QtWidgets/)?(${alternatives})>" "the core library must not use Widgets")

if(problems)
  message(FATAL_ERROR "Layering broken:${problems}")
endif()
message(STATUS "layers: ok")
