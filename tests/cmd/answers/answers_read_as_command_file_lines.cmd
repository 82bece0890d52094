# A question reads its answer piped in as a command file reads a line: a "%" comment after it and
# blanks or tabs around it are no part of it, and a line of a tab is passed over as an empty one.
# A doubled ";" is an empty command: an error of its line, which fails the job.
algebra a 1 4
check CP
	
	Ignore   % go on
algebra a 1 2
set Super on
solve tadpole
 no	
print A;; print B
finish
