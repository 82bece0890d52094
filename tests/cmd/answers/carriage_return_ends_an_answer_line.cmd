# A carriage return ends a piped line as a line feed does, and the key after it begins the next
# line, also where that line answers a question: here "Yes" (lines below end in CR LF, and CR).
algebra a 1 3
set Super onsolve tadpoleYesprint 7