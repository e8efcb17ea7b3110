# Writes the desktop entry for the program installed under PREFIX into OUTPUT, from TEMPLATE.
# Run at install time (cmake --install may be given another prefix than the build's), so Exec
# names the program where it was really installed. Paths are escaped as desktop entries
# require: every value is a string (a backslash doubled), and Exec quotes its argument.
function(desktop_string value out)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(clipnest_desktop_entry template output prefix)
  set(program "${prefix}/clipnest")
  # Inside the quotes of Exec a backslash, a double quote, a backquote and a dollar sign are
  # escaped with a backslash; a percent sign is doubled.
  set(quoted "${program}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" quoted "${quoted}")
  endforeach()
  string(REPLACE "%" "%%" quoted "${quoted}")
  desktop_string("\"${quoted}\"" DESKTOP_EXEC)
  desktop_string("${program}" DESKTOP_TRY_EXEC)
  desktop_string("${prefix}/share/icons/hicolor/256x256/apps/clipnest.png" DESKTOP_ICON)
  configure_file("${template}" "${output}" @ONLY)
endfunction()
