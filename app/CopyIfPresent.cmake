# Copies INPUT to OUTPUT when INPUT exists and differs.
if(EXISTS ${INPUT})
    file(COPY_FILE ${INPUT} ${OUTPUT} ONLY_IF_DIFFERENT)
endif()
