# Lays out a fresh working directory. Called by the layout target.
file(REMOVE_RECURSE ${LAYOUT})
file(MAKE_DIRECTORY ${LAYOUT}/paraGroup/default ${LAYOUT}/images)

# Default databases: the factory copies, and the working copies the program opens.
file(GLOB dbs ${DB_DIR}/*.db)
foreach(db IN LISTS dbs)
  get_filename_component(name ${db} NAME)
  if(name STREQUAL "PARAM.db" OR name STREQUAL "SN.db")
    file(COPY ${db} DESTINATION ${LAYOUT}/paraGroup/default)
    file(COPY ${db} DESTINATION ${LAYOUT})
  elseif(name STREQUAL "RECORDNULL.db")
    file(COPY ${db} DESTINATION ${LAYOUT})
    file(COPY_FILE ${db} ${LAYOUT}/RECORD.db)
  elseif(name STREQUAL "ResStatisticsNULL.db")
    file(COPY ${db} DESTINATION ${LAYOUT})
    file(COPY_FILE ${db} ${LAYOUT}/ResStatistics.db)
  else()
    file(COPY ${db} DESTINATION ${LAYOUT})
  endif()
endforeach()

# Pixmaps are drawn by our own tool, not stored in git.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${DRAWPIXMAPS} ${LAYOUT}/images
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "drawing the pixmaps failed: ${rc}")
endif()

# The help pages, "help/" and "help-en/", drawn by our own tool as well, at the panel's
# display size: the help screen shows each page at its own size from the top-left corner.
if(NOT PANEL_SIZE)
  set(PANEL_SIZE 1920x1080)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${DRAWHELP} ${LAYOUT} ${PANEL_SIZE}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "drawing the help pages failed: ${rc}")
endif()

# Plain files shipped as they are (help pages and the like).
if(EXISTS ${RESOURCES}/files)
  file(COPY ${RESOURCES}/files/ DESTINATION ${LAYOUT})
endif()

# The cycle-time export tool the viewer starts as "./cnt_net/xls".
file(MAKE_DIRECTORY ${LAYOUT}/cnt_net)
file(COPY_FILE ${XLS_TOOL} ${LAYOUT}/cnt_net/xls)
