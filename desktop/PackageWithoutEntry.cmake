# Run by cpack on the staged folder before it is packed: the desktop entry the install wrote
# there names the staging folder, so it leaves the package (make-desktop-entry writes the entry
# once the folder is unpacked).
file(GLOB_RECURSE entries "${CPACK_TEMPORARY_DIRECTORY}/*/share/applications/org.example.clipnest.desktop"
     "${CPACK_TEMPORARY_DIRECTORY}/share/applications/org.example.clipnest.desktop")
if(NOT entries)
  message(FATAL_ERROR "No desktop entry found in the staged folder ${CPACK_TEMPORARY_DIRECTORY}")
endif()
file(REMOVE ${entries})
foreach(entry IN LISTS entries)
  get_filename_component(folder "${entry}" DIRECTORY)
  file(GLOB left "${folder}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
