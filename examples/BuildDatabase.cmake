# Runs shop.sql into a fresh database: written under a temporary name and renamed into place
# only when every statement succeeded, so a failed build never leaves a partial database.
set(temp ${OUT}.tmp)
file(REMOVE ${temp})
execute_process(COMMAND ${SQLITE3} -bail ${temp} INPUT_FILE ${SQL} RESULT_VARIABLE result
  ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  file(REMOVE ${temp})
  message(FATAL_ERROR "${SQL}: ${error}")
endif()
file(RENAME ${temp} ${OUT})
