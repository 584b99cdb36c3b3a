# Helpers shared by the source, tool and test trees.

set(MOULD_LIBRARIES "")

# Precompiled headers: the heavy library headers most files include are compiled once
# per build into the target `name` and reused by every target given to mould_use_pch.
# A reusing target must be compiled like the donor (same options and library
# definitions), so the donor links the same libraries and lives in the same folder.
function(mould_add_pch name header)
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/donor.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${header})
endfunction()

function(mould_use_pch donor)
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endforeach()
endfunction()

# A program whose sources include their own moc output leaves the target's moc
# collection empty; with the precompiled headers forced into it, compiling that empty
# file would take as long as loading them.
function(mould_moc_collection_without_pch target)
  get_target_property(bin ${target} BINARY_DIR)
  set_source_files_properties(${bin}/${target}_autogen/mocs_compilation.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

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
  target_link_libraries(mould_${sub} PUBLIC ${MOULD_DEPENDENCIES})
  mould_use_pch(mould_pch mould_${sub})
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
