# Include roots that hold only some of src/: a folder of links, one per
# source folder a target may include from. The engine's root holds only
# engine/, so no engine file can include a game or platform header; the
# platforms' root adds platform/. The game's targets include src/ whole.
function(swiperun_include_root out name source)
  set(root "${CMAKE_BINARY_DIR}/include-roots/${name}")
  file(MAKE_DIRECTORY "${root}")
  foreach(folder ${ARGN})
    if(NOT IS_SYMLINK "${root}/${folder}")
      file(CREATE_LINK "${source}/${folder}" "${root}/${folder}" SYMBOLIC)
    endif()
  endforeach()
  set(${out} "${root}" PARENT_SCOPE)
endfunction()
