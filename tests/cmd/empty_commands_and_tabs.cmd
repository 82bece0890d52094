% A tab is white space around a command as a blank is: a tab-only line, a tab-indented command
% and a tab-indented "%" note leave nothing of the line or the block out. An empty command (a
% doubled ";", braces around white space alone) is an error of its line: the line stops there,
% it is said, and the background run ends as on any error.
print A; print B;
repeat 2 {
	print C
	
	% a note indented with a tab
	print D
}
if {1==1} {
	print E
	%% a tab-indented note in an "if" block
	print F
}
	print G	% a command indented with a tab, and a tab after it
print H;; print never
print never
