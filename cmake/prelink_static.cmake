# Makes the one object of libdevpath.a: links OBJECTS into one (ld -r), then
# makes local every global symbol but the devpath_* entry points and the weak
# ones. The weak symbols are the inline and template functions (the C++
# runtime's among them) that live in COMDAT groups: a program that instantiates
# the same function keeps one copy of the group, and a local name inside a
# dropped group would leave this object's calls pointing at nothing.
#   cmake -DLINKER=ld -DNM=nm -DOBJCOPY=objcopy -DOUTPUT=devpath.o "-DOBJECTS=a.o|b.o" -P prelink_static.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
execute_process(COMMAND ${LINKER} -r -o ${OUTPUT}.all ${objects} RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "ld -r failed")
endif()
execute_process(COMMAND ${NM} --defined-only --extern-only ${OUTPUT}.all
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "nm failed")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(keep "")
foreach(line ${lines})
  if(line MATCHES "^[0-9a-fA-F]* ([A-Za-z]) (.+)$")
    set(kind ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    if(name MATCHES "^devpath_" OR kind MATCHES "^[WVu]$")
      string(APPEND keep "${name}\n")
    endif()
  endif()
endforeach()
file(WRITE ${OUTPUT}.keep "${keep}")
execute_process(COMMAND ${OBJCOPY} --keep-global-symbols=${OUTPUT}.keep ${OUTPUT}.all ${OUTPUT}
                RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "objcopy failed")
endif()
