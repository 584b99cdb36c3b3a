# Helpers shared by the source, tool and test trees.

set(MOULD_LIBRARIES "")

# src/<sub>/ (and its sub-folders) becomes the static library mould_<sub>.
# src/cycle/main.cpp is the program's entry and stays out of the library.
function(mould_add_subsystem sub)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/${sub}/*.cpp ${PROJECT_SOURCE_DIR}/src/${sub}/*.h)
  list(FILTER sources EXCLUDE REGEX "/src/cycle/main\\.cpp$")
  # Resource files (.qrc) of the folder are compiled in; their users call Q_INIT_RESOURCE,
  # which keeps the linker from dropping them out of the static library.
  file(GLOB_RECURSE qrcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${sub}/*.qrc)
  if(qrcs)
    qt_add_resources(sources ${qrcs})
  endif()
  if(NOT sources)
    return()
  endif()
  add_library(mould_${sub} STATIC ${sources})
  target_include_directories(mould_${sub} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(mould_${sub} PUBLIC
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Network Qt6::Concurrent Qt6::SerialPort
    ${OpenCV_LIBS} glog::glog PkgConfig::CJSON PkgConfig::XLSXWRITER PkgConfig::FFMPEG)
  set(MOULD_LIBRARIES ${MOULD_LIBRARIES} mould_${sub} PARENT_SCOPE)
endfunction()

function(mould_link_group)
  list(JOIN MOULD_LIBRARIES "," joined)
  add_library(mould_all INTERFACE)
  target_link_libraries(mould_all INTERFACE "$<LINK_GROUP:RESCAN,${joined}>")
  foreach(lib IN LISTS MOULD_LIBRARIES)
    target_link_libraries(mould_all INTERFACE $<TARGET_PROPERTY:${lib},INTERFACE_LINK_LIBRARIES>)
  endforeach()
  target_include_directories(mould_all INTERFACE ${PROJECT_SOURCE_DIR}/src)
endfunction()
