# hostkit_read_log_file(PATH TEXT_VAR CRLF_VAR): the log file's text with its line ends
# as "\n" (file(READ) drops carriage returns), and whether every line feed on disk
# follows a carriage return, as the log writes it on every platform.
function(hostkit_read_log_file path text_var crlf_var)
  file(READ "${path}" text)
  file(READ "${path}" hex HEX)
  string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${hex}")
  list(JOIN bytes " " spaced)
  # Spaced out, "0a" can only be a whole byte: one left after the pairs means a bare LF.
  string(REPLACE "0d 0a" "crlf" spaced "${spaced}")
  if(spaced MATCHES "0a")
    set(crlf FALSE)
  else()
    set(crlf TRUE)
  endif()
  set(${text_var} "${text}" PARENT_SCOPE)
  set(${crlf_var} ${crlf} PARENT_SCOPE)
endfunction()
