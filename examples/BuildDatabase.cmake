# Runs the SQL files (a list, in order) into a fresh database: written under a temporary name
# and renamed into place only when every statement succeeded, so a failed build never leaves a
# partial database.
set(temp ${OUT}.tmp)
file(REMOVE ${temp})
foreach(sql IN LISTS SQL)
  execute_process(COMMAND ${SQLITE3} -bail ${temp} INPUT_FILE ${sql} RESULT_VARIABLE result
    ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    file(REMOVE ${temp})
    message(FATAL_ERROR "${sql}: ${error}")
  endif()
endforeach()
file(RENAME ${temp} ${OUT})
