# Adds every subfolder of the current folder that has a CMakeLists.txt, so that a new test,
# tool, benchmark or fuzz target needs no edit outside its own folder.
function(kestrel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
